// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

namespace common {

// Time source; tests inject a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now_utc() const = 0;
    virtual QDateTime now_local() const = 0;
};

// Whole numbers from `low` to `high` inclusive; tests inject a scripted source.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int uniform_int(int low, int high) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now_utc() const override;
    QDateTime now_local() const override;
};

class SystemRandom final : public RandomSource {
public:
    int uniform_int(int low, int high) override;
};

SystemClock& system_clock();
SystemRandom& system_random();

} // namespace common
