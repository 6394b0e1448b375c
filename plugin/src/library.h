#pragma once

namespace plugin {

// What the library builds when it starts and releases at LibExit and unload.
// Start-up runs on the first call of any export, not while the library is
// being loaded: a QApplication may only be created once the host calls us
// (the host may still create its own after loading the library).
class Library {
public:
    static Library &instance();

    // Creates the load-time objects in order (once until release()).
    void ensureStarted();
    bool started() const { return m_started; }
    // LibExit: each load-time object in creation order, variable cleared
    // first. Touches no database beyond detaching an adopted handle.
    void release();
    // Unload: release() if needed, then the windows still owned by the
    // library and the QApplication if the library created it.
    void unload();

private:
    Library() = default;
    bool m_started = false;
};

} // namespace plugin
