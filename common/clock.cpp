// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"

#include <QRandomGenerator>

namespace common {

// Puts Qt's system time and global random generator behind the two interfaces, each shared as one
// instance made on first use.
QDateTime SystemClock::now_utc() const {
    return QDateTime::currentDateTimeUtc();
}
QDateTime SystemClock::now_local() const {
    return QDateTime::currentDateTime();
}

int SystemRandom::uniform_int(int low, int high) {
    // bounded leaves out its upper end, so `high` must be below the largest int.
    return QRandomGenerator::global()->bounded(low, high + 1);
}

SystemClock& system_clock() {
    static SystemClock clock;
    return clock;
}

SystemRandom& system_random() {
    static SystemRandom random;
    return random;
}

} // namespace common
