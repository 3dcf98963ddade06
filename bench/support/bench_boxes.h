// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/message_boxes.h"

#include <QString>

namespace bench_support {

// Any warning or error box during a benchmark means that the work failed: `last` keeps it, for the
// benchmark to stop with. Questions are answered yes.
class FailingBoxes final : public common_ui::MessageBoxes {
public:
    QString last;
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString& title, const QString& text) override { last = title + ": " + text; }
    void error(QWidget*, const QString& title, const QString& text) override { last = title + ": " + text; }
    bool question(QWidget*, const QString&, const QString&) override { return true; }
};

} // namespace bench_support
