#pragma once
// Puts the process under the dispatchers' desktop locale (ru_RU.UTF-8, whose
// decimal separator is ',') for the length of a scope, the way QApplication
// adopts it from LANG on a Russian desktop, and restores the previous one.
// test.sh generates the locale; without it the test fails and says so.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class RussianProcessLocale {
public:
    RussianProcessLocale() : previous_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
        if (!active_) ADD_FAILURE() << "the locale ru_RU.UTF-8 is not generated (test.sh generates it)";
    }
    ~RussianProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    RussianProcessLocale(const RussianProcessLocale&) = delete;
    RussianProcessLocale& operator=(const RussianProcessLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
