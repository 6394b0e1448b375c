#pragma once
#include "report/layout.h"
#include <QImage>
#include <QString>
#include <QVariant>

namespace report {

class Report;

// Run-time state of a layout element, which band handlers change before the
// band prints. Changes stay until changed again (as texts of a header do).
class Element {
public:
    const ElementDef &def() const { return *m_def; }
    const QString &name() const { return m_def->name; }

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Labels and variables: the text printed. A variable may hold a value
    // instead, printed through the element's format.
    QString text() const { return m_text; }
    void setText(const QString &text);
    QVariant value() const { return m_value; }   // calc: current total; variable: value set
    void setValue(const QVariant &value);

    // Image: the picture printed; a null or unreadable picture prints nothing.
    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    bool loadPicture(const QByteArray &encoded);   // false (and no picture) when not a readable image
    void clearPicture() { m_picture = QImage(); }

private:
    friend class Report;
    friend class Engine;
    explicit Element(const ElementDef *def);
    void reset();

    const ElementDef *m_def;
    bool m_visible = true;
    QString m_text;
    QVariant m_value;
    bool m_hasValue = false;
    QImage m_picture;
    // calc accumulation
    double m_sum = 0;
    qint64 m_count = 0;
    QVariant m_lastPrinted;       // suppression of repeated values
    bool m_printedOnce = false;
};

class Band {
public:
    const BandDef &def() const { return *m_def; }
    const QString &name() const { return m_def->name; }
    bool visible() const { return m_visible; }
    // The band's handler runs first; a band invisible after it takes no space.
    void setVisible(bool visible) { m_visible = visible; }

private:
    friend class Report;
    explicit Band(const BandDef *def) : m_def(def), m_visible(def->visible) {}
    const BandDef *m_def;
    bool m_visible;
};

} // namespace report
