#include "common/ui/theme.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    common_ui::apply_theme(app);
    return 0;
}
