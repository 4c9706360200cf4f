// SPDX-License-Identifier: GPL-3.0-or-later
// The stored appearance of the count display turned into a font and control settings, with
// every stored value out of range or of the wrong type giving a working display.
#include "settings/ui/PanelAppearance.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks LoadPanelAppearance and CreatePanelFont with a profile over a registry store in memory.
// The fixture's tests write values under the SETTINGS section, call Load, and then look at its
// out-parameters and at the style and font left on the label. The last test builds fonts directly,
// without a store.
const QString ROOT = QStringLiteral("Software\\OLVAN APP\\Tavrel");
const QString SECTION = QStringLiteral("SETTINGS");

class PanelAppearanceTest : public ::testing::Test
{
protected:
    // Also called by hand to begin another case in the same test. It replaces only the store and
    // the profile; the label, the font slot and the out-parameters keep what the case before left
    // in them.
    void SetUp() override
    {
        m_store = CRegistryStore::OpenInMemory();
        m_profile = std::make_unique<CProfile>(*m_store, ROOT);
    }

    void WriteInt(const char* name, int value)
    {
        m_profile->WriteProfileInt(SECTION, QString::fromLatin1(name), value);
    }
    // Goes past the profile to the store, because WriteProfileInt takes only numbers. SectionKey
    // puts the text under the key that WriteInt's values belong to.
    void WriteWrongType(const char* name)
    {
        m_store->Write(m_profile->SectionKey(SECTION), QString::fromLatin1(name),
                       RegValue::String(QStringLiteral("not a number")));
    }
    // Multiplies before dividing: 20 points at 96 dots per inch are 1920 / 72, cut to 26 pixels.
    // Dividing 20 by 72 first would give 0.
    int PixelsFor(int points) const { return points * m_display.logicalDpiY() / 72; }

    bool Load()
    {
        return LoadPanelAppearance(*m_profile, &m_display, m_slot, m_font, m_background, m_fit);
    }

    std::unique_ptr<CRegistryStore> m_store;
    // Declared after the store, so it is destroyed before the store it was built on.
    std::unique_ptr<CProfile> m_profile;
    CFSDStatic m_display;
    std::unique_ptr<QFont> m_slot;
    // The colours start at a value that is neither default, black or white, so a test can tell a
    // colour that was set from one left alone.
    COLORREF m_font = 0x123456;
    COLORREF m_background = 0x123456;
    int m_fit = -9;
};

TEST_F(PanelAppearanceTest, EmptyStoreGivesTheDefaults)
{
    // Starts from left alignment, so that finding SS_CENTER proves the load changed it. The other
    // bits must come through unchanged.
    m_display.SetStyle(0x50000000u | SS_LEFT);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_font, 0x000000u);
    EXPECT_EQ(m_background, 0xFFFFFFu);
    EXPECT_EQ(m_fit, FIT_FONT_AREA);
    EXPECT_EQ(m_display.GetStyle(), 0x50000000u | SS_CENTER);
    ASSERT_TRUE(m_slot);
    // 32 points: 42 pixels at 96 dots per inch (42.67 cut toward zero).
    EXPECT_EQ(m_slot->pixelSize(), PixelsFor(32));
    if (m_display.logicalDpiY() == 96) {
        EXPECT_EQ(m_slot->pixelSize(), 42);
    }
    EXPECT_EQ(m_slot->weight(), QFont::Normal);
    EXPECT_FALSE(m_slot->italic());
    EXPECT_EQ(m_display.font().pixelSize(), m_slot->pixelSize()) << "set on the label";
}

TEST_F(PanelAppearanceTest, StoredValuesReachTheControl)
{
    // A COLORREF has red in its lowest byte, so this is pure red.
    WriteInt("PANEL_COLOR_FONT", 0x0000FF);
    WriteInt("PANEL_COLOR_BACKGROUND", 0x202020);
    WriteInt("PANEL_TEXT_ALIGN", 2);
    WriteInt("PANEL_FIT_FONT", 2);
    WriteInt("PANEL_FONT_SIZE", 20);
    WriteInt("PANEL_FONT_BOLD", 1);
    WriteInt("PANEL_FONT_ITALIC", 1);
    m_profile->WriteProfileString(SECTION, QStringLiteral("PANEL_FONT_NAME"),
                                  QStringLiteral("DejaVu Serif"));
    m_display.SetStyle(0x50000000u | SS_CENTER);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_font, 0x0000FFu);
    EXPECT_EQ(m_background, 0x202020u);
    EXPECT_EQ(m_fit, FIT_FONT_OVERFLOW);
    EXPECT_EQ(m_display.GetStyle(), 0x50000000u | SS_RIGHT) << "other style bits unchanged";
    EXPECT_EQ(m_slot->family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m_slot->pixelSize(), PixelsFor(20));
    EXPECT_EQ(m_slot->weight(), QFont::Bold);
    EXPECT_TRUE(m_slot->italic());
}

struct BadCase
{
    // Also begins the SCOPED_TRACE text, which tells which case failed.
    const char* name;
    int value;  // written as a number unless wrongType
    bool wrongType;
};

TEST_F(PanelAppearanceTest, WildStoredValuesStillGiveAWorkingDisplay)
{
    // The extreme sizes strain the arithmetic: 2147483647 times 96 does not fit in an int, and
    // neither does the negation of int(0x80000000).
    const BadCase cases[] = {
        {"PANEL_FONT_SIZE", -32, false},        {"PANEL_FONT_SIZE", 0, false},
        {"PANEL_FONT_SIZE", 2147483647, false}, {"PANEL_FONT_SIZE", int(0x80000000), false},
        {"PANEL_FONT_SIZE", 0, true},           {"PANEL_FIT_FONT", 7, false},
        {"PANEL_FIT_FONT", -5, false},          {"PANEL_TEXT_ALIGN", -1, false},
        {"PANEL_TEXT_ALIGN", 99, false},        {"PANEL_COLOR_FONT", -1, false},
        {"PANEL_COLOR_BACKGROUND", 0, true},    {"PANEL_FONT_BOLD", 5, false},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value) +
                     (c.wrongType ? " (text)" : ""));
        // A new store for each case, so that one bad value is tested at a time.
        SetUp();
        if (c.wrongType)
            WriteWrongType(c.name);
        else
            WriteInt(c.name, c.value);
        ASSERT_TRUE(Load());
        ASSERT_TRUE(m_slot);
        EXPECT_GT(m_slot->pixelSize(), 0);
        // The upper limit matters for the largest stored size, which must be cut down to a height
        // that can be painted.
        EXPECT_LE(m_slot->pixelSize(), 4000);
        EXPECT_LE(m_display.GetStyle() & SS_ALIGN_MASK, 3u);
        // The control keeps what was stored and paints with it.
        m_display.SetFitMode(m_fit);
        m_display.SetText(QStringLiteral("12:34"));
        m_display.resize(200, 80);
        // grab() paints the label into a pixmap at once, so the loaded fit mode goes through the
        // painting code without a window being shown.
        EXPECT_FALSE(m_display.grab().isNull());
    }
    // A size of the wrong type reads as the default 32 points.
    SetUp();
    WriteWrongType("PANEL_FONT_SIZE");
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_slot->pixelSize(), PixelsFor(32));
    // A negative size is a character height all the same.
    SetUp();
    WriteInt("PANEL_FONT_SIZE", -32);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_slot->pixelSize(), PixelsFor(32));
    // A stored fit mode of 7 is kept as it stands.
    SetUp();
    WriteInt("PANEL_FIT_FONT", 7);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_fit, 7);
}

TEST_F(PanelAppearanceTest, NoLabelChangesNothing)
{
    // The slot holds a font beforehand, so the test can see that a refused load neither replaces
    // nor empties it.
    m_slot = std::make_unique<QFont>(QStringLiteral("DejaVu Sans"));
    QFont* before = m_slot.get();
    EXPECT_FALSE(LoadPanelAppearance(*m_profile, nullptr, m_slot, m_font, m_background, m_fit));
    EXPECT_EQ(m_slot.get(), before);
    EXPECT_EQ(m_font, 0x123456u);
    EXPECT_EQ(m_fit, -9);
}

TEST(CreatePanelFontTest, DescriptionFromTheLabelOrTheDefault)
{
    QWidget label;
    QFont start(QStringLiteral("DejaVu Sans"));
    start.setPixelSize(17);
    start.setUnderline(true);
    label.setFont(start);
    // Must be longer than PANEL_FACE_NAME_LENGTH, or the check for the cut name would prove
    // nothing.
    const QString longName(40, QLatin1Char('x'));
    std::unique_ptr<QFont> font = CreatePanelFont(&label, longName, 0, true, false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family().size(), PANEL_FACE_NAME_LENGTH) << "face name cut";
    EXPECT_EQ(font->pixelSize(), 17) << "no points keeps the label's height";
    EXPECT_TRUE(font->underline()) << "the rest of the label's description stays";
    EXPECT_EQ(font->weight(), QFont::Bold);

    // With neither a label nor a point size there is no height to take over, and the font gets 12
    // pixels.
    std::unique_ptr<QFont> bare =
        CreatePanelFont(nullptr, QStringLiteral("DejaVu Sans"), 0, false, true);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->pixelSize(), 12);
    EXPECT_TRUE(bare->italic());
}

}  // namespace
