// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into an installed program by the package test (LD_PRELOAD), it plays the operator:
// STATION_DRIVER=list prints the card maker's contact count; STATION_DRIVER=preview opens the card
// layout window and prints the colour of its preview near the lower right corner, where only the
// background shows; STATION_DRIVER=log:CALL looks CALL up in the logger and saves the contact. Either way it
// then ends the program, and prints "driver: failed: ..." with exit code 3 when the window never gets there.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int deadline_ms = 30000;

template <typename T> T* find_widget(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = top->findChild<T*>(QString::fromLatin1(name));
            found != nullptr && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

void finish(int code, const QString& message) {
    std::fprintf(stderr, "driver: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    QCoreApplication::exit(code);
}

// Runs the steps in turn; each is polled until it returns true. A box that pops up instead ends
// the run with its text, so that a failure says what the program said.
class Script : public QObject {
public:
    Script(std::vector<std::function<bool()>> steps, QObject* parent)
        : QObject(parent), steps_(std::move(steps)) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &Script::tick);
        clock_.start();
        timer_.start();
    }

private:
    void tick() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer_.stop();
            finish(3, QStringLiteral("failed: box \"%1\": %2").arg(box->windowTitle(), box->text()));
            return;
        }
        if (clock_.elapsed() > deadline_ms) {
            timer_.stop();
            const QWidget* focus = QApplication::focusWidget();
            const auto* name = find_widget<QLabel>("name_label");
            finish(3, QStringLiteral("failed: step %1 of %2 not reached (focus on \"%3\"%4)")
                          .arg(next_ + 1)
                          .arg(steps_.size())
                          .arg(focus != nullptr ? focus->objectName() : QString(),
                               name != nullptr ? QStringLiteral(", \"") + name->text() + QStringLiteral("\"")
                                               : QString()));
            return;
        }
        while (next_ < steps_.size() && steps_[next_]()) {
            ++next_;
        }
        if (next_ == steps_.size()) {
            timer_.stop();
            finish(0, QStringLiteral("done"));
        }
    }

    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

// What a desktop ties the windows to: the menu entry and the icon's name in the theme.
void print_identity() {
    std::fprintf(stderr, "driver: desktop=%s icon=%s\n",
                 QGuiApplication::desktopFileName().toLocal8Bit().constData(),
                 QApplication::windowIcon().name().toLocal8Bit().constData());
}

std::vector<std::function<bool()>> list_steps() {
    return {[] {
        auto* list = find_widget<QAbstractItemView>("contact_list");
        if (list == nullptr || list->model() == nullptr) {
            return false;
        }
        std::fprintf(stderr, "driver: rows=%d\n", list->model()->rowCount());
        print_identity();
        return true;
    }};
}

std::vector<std::function<bool()>> preview_steps() {
    return {
        [] {
            auto* settings = find_widget<QPushButton>("settings_button");
            if (settings == nullptr) {
                return false;
            }
            QTest::mouseClick(settings, Qt::LeftButton);
            return true;
        },
        [] {
            auto* preview = find_widget<QWidget>("preview");
            if (preview == nullptr) {
                return false;
            }
            const QImage shown = preview->grab().toImage();
            const QColor corner = shown.pixelColor(shown.width() - 20, shown.height() - 20);
            std::fprintf(stderr, "driver: preview=%s\n", corner.name().toLatin1().constData());
            return true;
        },
    };
}

std::vector<std::function<bool()>> log_steps(const QString& call) {
    return {
        [call] {
            auto* entry = find_widget<QLineEdit>("callsign_entry");
            if (entry == nullptr || !entry->hasFocus()) {
                return false;
            }
            print_identity();
            QTest::keyClicks(entry, call);
            QTest::keyClick(entry, Qt::Key_Return);
            return true;
        },
        // The lookup has answered when the focus moves on to the reports.
        [] {
            auto* sent = find_widget<QLineEdit>("rst_s_entry");
            if (sent == nullptr || !sent->hasFocus()) {
                return false;
            }
            auto* name = find_widget<QLabel>("name_label");
            std::fprintf(stderr, "driver: %s\n",
                         name != nullptr ? name->text().toLocal8Bit().constData() : "?");
            QTest::keyClick(sent, Qt::Key_Return);
            return true;
        },
        [] {
            auto* received = find_widget<QLineEdit>("rst_r_entry");
            if (received == nullptr || !received->hasFocus()) {
                return false;
            }
            QTest::keyClick(received, Qt::Key_Return);
            return true;
        },
        // A saved contact empties the form and sends the focus back to the callsign.
        [] {
            auto* entry = find_widget<QLineEdit>("callsign_entry");
            return entry != nullptr && entry->hasFocus() && entry->text().isEmpty();
        },
    };
}

void start_driver() {
    const QString what = qEnvironmentVariable("STATION_DRIVER");
    if (what.isEmpty()) {
        return;
    }
    // After the program has built its window and entered its event loop, and after the logger's
    // start-up timer that puts the focus on the callsign (100 ms, started earlier and so fired
    // first), which would otherwise pull the focus back in the middle of the entry.
    QTimer::singleShot(200, [what] {
        if (what == QStringLiteral("list")) {
            new Script(list_steps(), qApp);
        } else if (what == QStringLiteral("preview")) {
            new Script(preview_steps(), qApp);
        } else if (what.startsWith(QStringLiteral("log:"))) {
            new Script(log_steps(what.mid(4)), qApp);
        } else {
            finish(3, QStringLiteral("failed: unknown STATION_DRIVER ") + what);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start_driver)
