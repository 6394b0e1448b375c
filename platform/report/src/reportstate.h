#pragma once
#include "report/element.h"
#include "report/report.h"
#include <QHash>
#include <deque>
#include <unordered_map>

namespace report {

class Viewer;

// What a Report holds between and during runs; shared with the engine.
struct Report::Impl {
    Layout layout;
    bool hasLayout = false;
    std::deque<Element> elements;                         // stable addresses
    std::deque<Band> bands;
    QHash<QString, Element *> elementsByName;
    QHash<QString, Band *> bandsByName;
    std::unordered_map<const ElementDef *, Element *> elementOf;
    std::unordered_map<const BandDef *, Band *> bandOf;

    QHash<QString, Pipeline *> pipelines;
    QHash<QString, Handler> handlers;

    QString deviceType = QStringLiteral("Screen");
    QString textFileName;
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
    QLocale locale;
    Viewer *viewer = nullptr;
    int pageNo = 0;
    QDateTime printDateTime;

    void buildState();

    // What code set before a run; every pass starts from it again.
    struct Snapshot {
        struct ElementState {
            bool visible;
            QString text;
            QVariant value;
            bool hasValue;
            QImage picture;
        };
        std::vector<ElementState> elements;
        std::vector<bool> bands;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);
};

} // namespace report
