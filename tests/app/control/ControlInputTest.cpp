// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line takes for the control of a running program, and the budget that
// keeps a flooding caller from driving the count.
#include "app/CommandLine.h"
#include "app/RequestLimiter.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlInputTest, DurationsInEveryFormAndNothingElse)
{
    const struct
    {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"90", 90},
        {"0", 0},
        {"5:00", 300},
        {"1:30:00", 5400},
        {"0:05", 5},
        {"100:00", 6000},
        {"45s", 45},
        {"5m", 300},
        {"1h30m", 5400},
        {"2h5s", 7205},
        {"4294967", 4294967},  // the longest count the program holds
        {"1193:02:47", 4294967},
        {"4294968", std::nullopt},
        {"1193:02:48", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1194h", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"", std::nullopt},
        {"5:60", std::nullopt},
        {"5:5", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {":30", std::nullopt},
        {"5:", std::nullopt},
        {"1m1h", std::nullopt},
        {"1m1m", std::nullopt},
        {"5x", std::nullopt},
        {"m", std::nullopt},
        {"5m3", std::nullopt},
        {"5 m", std::nullopt},
        {"\xd9\xa5", std::nullopt},  // an Arabic-Indic five is not a digit here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommandLine::ParseDuration(QString::fromUtf8(c.text)), c.seconds);
    }
}

TEST(ControlInputTest, TheControlFormsAsTheProgramGetsThem)
{
    const auto parse = [](QStringList arguments) {
        arguments.prepend(QStringLiteral("tavrel"));
        return CommandLine::Parse(arguments);
    };
    const struct
    {
        QStringList arguments;
        CommandLine::Action action;
        int64_t duration;
        uint32_t mode;
        int64_t snooze;
        bool follow;
    } cases[] = {
        {{"--start", "5:00", "--mode", "repeat"},
         CommandLine::Action::StartCount,
         300,
         2,
         0,
         false},
        {{"--mode", "Continue", "--start", "90"}, CommandLine::Action::StartCount, 90, 1, 0, false},
        {{"--start=1h", "--mode=up"}, CommandLine::Action::StartCount, 3600, 3, 0, false},
        {{"--start", "0", "--mode", "3"}, CommandLine::Action::StartCount, 0, 3, 0, false},
        {{"--start", "10", "--snooze", "5:00"}, CommandLine::Action::StartCount, 10, 4, 300, false},
        {{"--start", "10", "--mode", "snooze"}, CommandLine::Action::StartCount, 10, 4, 0, false},
        {{"--stop"}, CommandLine::Action::StopCount, 0, 0, 0, false},
        {{"--clear"}, CommandLine::Action::ClearCount, 0, 0, 0, false},
        {{"--status"}, CommandLine::Action::Status, 0, 0, 0, false},
        {{"--follow", "--status"}, CommandLine::Action::Status, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action) << line.error.toStdString();
        EXPECT_EQ(line.durationS, c.duration);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.snoozeS, c.snooze);
        EXPECT_EQ(line.follow, c.follow);
    }
    // A bad value of an option of ours is an error of its own; an unknown option may still be
    // one of the toolkit's.
    EXPECT_TRUE(parse({"--start", "soon"}).ownOption);
    EXPECT_FALSE(parse({"-platform"}).ownOption);
    EXPECT_EQ(parse({"-platform"}).action, CommandLine::Action::Error);
}

TEST(ControlInputTest, TheBudgetAllowsABurstAndThenTheSteadyRate)
{
    CRequestLimiter limiter(3, 2);
    int allowed = 0;
    for (int i = 0; i < 10; ++i)
        allowed += limiter.Allow(1000) ? 1 : 0;
    EXPECT_EQ(allowed, 3);
    // Half a second brings one request back at two a second, and no more.
    EXPECT_FALSE(limiter.Allow(1499));
    EXPECT_TRUE(limiter.Allow(1500));
    EXPECT_FALSE(limiter.Allow(1500));
    // A long pause fills the budget up to the burst only.
    allowed = 0;
    for (int i = 0; i < 10; ++i)
        allowed += limiter.Allow(100000) ? 1 : 0;
    EXPECT_EQ(allowed, 3);
    // A clock that goes back gives nothing.
    EXPECT_FALSE(limiter.Allow(50000));
}

}  // namespace
