#pragma once

class QDialog;
class QWidget;

namespace plugin {

// Creates a new VEN111 report window owned by `owner` (not yet shown).
QDialog *createReportWindow(QWidget *owner);

} // namespace plugin
