// SPDX-License-Identifier: GPL-3.0-or-later
// Splits arbitrary stored lists of display formats and checks the split: the formats joined
// with line feeds give the stored text back (less one line feed at its end, each line cut to
// the longest format), an empty text gives the single fallback format. Then every format is shown
// for a count that runs past its end, and the list is stepped through.
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/window/Window.h"
#include "settings/DisplayFormatList.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Accepts timers without ever running one, so no tick comes from this window; the fuzz target
// calls OnCountTick itself.
class CIdleWindow : public IMessageTarget
{
public:
    LRESULT WindowProc(uint32_t, WPARAM, LPARAM) override { return 0; }
    bool StartTimer(uint32_t, uint32_t) override { return true; }
    void StopTimer(uint32_t) override {}
};

// Everything a display format list needs to run without a user interface. Members are initialized
// in the order declared, and later ones hold on to earlier ones: the engine takes the clock, the
// profile the store, the count the engine, and the list the count. Keep that order when adding
// members.
struct Count
{
    CIdleWindow window;
    HWND hwnd = RegisterWindow(&window);
    CManualClock clock;
    CTimerEngine engine{clock, nullptr};
    CActionRecord endAction;
    CTimeChangeWatch watch;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CProfile profile{*store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
    CTimerCount count{engine, endAction, watch};
    CDisplayFormatList list{count};
};

void Check(CDisplayFormatList& list, const QString& stored)
{
    list.SetDisplayFormats(stored);
    const QStringList& formats = list.Formats();
    if (stored.isEmpty()) {
        if (formats != QStringList{CDisplayFormatList::FallbackFormat()})
            std::abort();
        return;
    }
    QString expected = stored;
    if (expected.endsWith(u'\n'))
        expected.chop(1);
    QStringList lines = expected.split(u'\n');
    for (QString& line : lines)
        line.truncate(CDisplayFormatList::MAX_FORMAT_LENGTH);
    if (formats != lines)
        std::abort();
    const qsizetype feeds = stored.count(u'\n');
    if (formats.size() != feeds + (stored.endsWith(u'\n') ? 0 : 1))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Count* c = [] {
        auto* count = new Count;
        count->count.SetCountAfterFormat(0x81);
        count->count.AddPresetTime(2000, false);
        count->count.StartCount(count->hwnd, COUNT_MODE_CONTINUE, 0);
        return count;
    }();

    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    for (const QString& stored : {utf8, utf16}) {
        Check(c->list, stored);

        // Through the settings store, which may keep the text a little differently.
        c->profile.WriteProfileString(QStringLiteral("SETTINGS"), QStringLiteral("DISPLAY_FORMATS"),
                                      stored);
        c->list.LoadDisplayFormats(c->profile, size % 2 ? 1041 : 0);
        const QString read = c->profile.GetProfileString(QStringLiteral("SETTINGS"),
                                                         QStringLiteral("DISPLAY_FORMATS"));
        const QStringList loaded = c->list.Formats();
        Check(c->list, read);
        if (c->list.Formats() != loaded)
            std::abort();

        c->list.SetDisplayFormatIndex(static_cast<int>(size) - 3);
        QString text;
        const int count = c->list.GetDisplayFormatCount();
        for (int i = 0; i < count && i < 16; ++i) {
            c->list.GetDisplayText(text, c->list.GetDisplayFormat(i));
            c->list.NextDisplayFormat();
            if (c->list.GetDisplayFormatIndex() < 0 || c->list.GetDisplayFormatIndex() >= count)
                std::abort();
        }
        c->list.GetDisplayText(text);
        uint32_t font = 0;
        uint32_t background = 0;
        c->list.GetDisplayColors(font, background);
        c->clock.AdvanceMs(700);
        c->count.OnCountTick();
    }
    return 0;
}
