#pragma once

namespace plugin {

// What the library builds when it starts and releases at LibExit and unload.
// Start-up runs on the first call of any export, not while the library is
// being loaded: a QApplication may only be created once the host calls us
// (the host may still create its own after loading it).
class Library {
public:
    static Library &instance();

    // Creates the load-time objects in order (once until release()).
    void ensureStarted();
    bool started() const { return m_started; }
    // LibExit and unload: each load-time object in creation order, variable
    // cleared first, then every other window of the library and the
    // QApplication it created (ui::Application::shutdown), while Qt is still
    // complete. Touches no database beyond detaching an adopted handle.
    void release();

private:
    Library() = default;
    void releaseLoadTimeObjects();
    bool m_started = false;
};

} // namespace plugin
