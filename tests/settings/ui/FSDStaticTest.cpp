// SPDX-License-Identifier: GPL-3.0-or-later
// The count display control: the integer fitting rule of the three font size modes, the
// alignment from the style bits, its colours and the repaint without erase.
#include "settings/ui/FSDStatic.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/TavrelStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The size is set in pixels because ExpectedHeight reads it back through pixelSize(), which
// returns -1 for a font sized in points.
QFont PixelFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// What the rule gives for a font of height pixels, by hand.
int ExpectedHeight(const QFont& font, const QString& text, QSize area)
{
    // The products are 64-bit and compared crosswise, so h / cy < w / cx is decided without
    // rounding. With cx 100 and cy 50 in 460 x 150, 15000 < 23000 and the height limits: 150 * 42
    // / 50 = 126. With cx 400, 60000 is not below 23000 and the width limits: 460 * 42 / 400 = 48,
    // truncated. The text must not be empty when the area has no width, or cx would be a zero
    // divisor.
    const QFontMetrics metrics(font);
    const int64_t cx = metrics.horizontalAdvance(text);
    const int64_t cy = metrics.height();
    const int64_t h = area.height();
    const int64_t w = area.width();
    const int64_t height = font.pixelSize();
    return int(h * cx < w * cy ? h * height / cy : w * height / cx);
}

// One fitting of the 42 pixel font. The expected size is not stored: it follows from
// ExpectedHeight when changes is set, and is 42 otherwise.
struct FitCase
{
    const char* name;
    int fitMode;
    QString text;
    QSize area;
    bool changes;  // whether the font is scaled at all
};

TEST(FSDStaticFitTest, FollowsTheLimitingRatioOfEachMode)
{
    const QFont font = PixelFont(42);
    const FitCase cases[] = {
        {"fit area, short text in a wide control", FIT_FONT_AREA, "12:34", {460, 150}, true},
        {"fit area, long text limited by the width",
         FIT_FONT_AREA,
         "1:02:03:04:05:06",
         {460, 150},
         true},
        {"fit area grows a small font", FIT_FONT_AREA, "5", {100, 300}, true},
        {"overflow, text that fits", FIT_FONT_OVERFLOW, "12:34", {460, 150}, false},
        {"overflow, text wider than the control",
         FIT_FONT_OVERFLOW,
         "00:00:00:00:00",
         {200, 150},
         true},
        {"overflow, control lower than the text", FIT_FONT_OVERFLOW, "1", {200, 20}, true},
        {"fixed", FIT_FONT_FIXED, "00:00:00:00:00", {100, 20}, false},
        {"unknown mode paints without fitting", 7, "00:00:00:00:00", {100, 20}, false},
        {"negative mode", -1, "12", {10, 10}, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont fitted = CFSDStatic::FittedFont(font, c.text, c.area, c.fitMode);
        // ExpectedHeight knows nothing of modes and would scale these cases too, so they are
        // compared with the original size and leave the loop here.
        if (!c.changes) {
            EXPECT_EQ(fitted.pixelSize(), 42);
            continue;
        }
        // The match is exact, so the control has to truncate as the integer rule does. An overflow
        // that shrinks lands on the same size as a fit to the area.
        EXPECT_EQ(fitted.pixelSize(), ExpectedHeight(font, c.text, c.area));
        // Only the height changes.
        EXPECT_EQ(fitted.family(), font.family());
        EXPECT_EQ(fitted.weight(), font.weight());
        EXPECT_EQ(fitted.italic(), font.italic());
        // The fitted text lies inside the control in both directions (within the rounding
        // of glyph metrics), and fills it in the limiting one.
        const QFontMetrics metrics(fitted);
        EXPECT_LE(metrics.horizontalAdvance(c.text), c.area.width() + 2);
        EXPECT_LE(metrics.height(), c.area.height() + 2);
        // Only the larger share must come near 1; the other direction may stay mostly empty, as
        // with a single digit in a tall control. The bound of 0.85 leaves room for the truncated
        // pixel size.
        const double widthShare = double(metrics.horizontalAdvance(c.text)) / c.area.width();
        const double heightShare = double(metrics.height()) / c.area.height();
        EXPECT_GT(std::max(widthShare, heightShare), 0.85);
    }
}

TEST(FSDStaticFitTest, OverflowShrinksToTheWidthOfTheControl)
{
    const QFont font = PixelFont(42);
    const QString text = QStringLiteral("100:39:59");
    // The height of 200 leaves ample room for a 42 pixel font, so the width of 120 is what forces
    // the shrinking. The result may exceed it by 2 for glyph rounding, and must not drop below
    // 100, which would mean shrinking too far.
    const QFont fitted = CFSDStatic::FittedFont(font, text, {120, 200}, FIT_FONT_OVERFLOW);
    const int width = QFontMetrics(fitted).horizontalAdvance(text);
    EXPECT_LE(width, 122);
    EXPECT_GE(width, 100);
}

// For the control of one pixel, the plain rule gives 1 * 42 / cx, which truncates to 0 as soon as
// the text is wider than 42 pixels. A font needs a pixel size above zero, hence the lower bound of
// 1.
TEST(FSDStaticFitTest, DegenerateInputsNeverDivideByZero)
{
    const QFont font = PixelFont(42);
    // An empty text has no width: its height alone decides.
    EXPECT_GT(CFSDStatic::FittedFont(font, QString(), {200, 100}, FIT_FONT_AREA).pixelSize(), 0);
    // A control of no size keeps the font.
    EXPECT_EQ(CFSDStatic::FittedFont(font, "12", {0, 0}, FIT_FONT_AREA).pixelSize(), 42);
    // A tiny control still gives a valid font.
    EXPECT_GE(CFSDStatic::FittedFont(font, "12:34:56", {1, 1}, FIT_FONT_AREA).pixelSize(), 1);
}

TEST(FSDStaticTest, ColoursAreBgrWords)
{
    // Red sits in the lowest byte and blue in the third: 0xCC3300 splits into red 0x00, green 0x33
    // and blue 0xCC.
    EXPECT_EQ(CFSDStatic::ToColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(CFSDStatic::ToColor(0xCC3300), QColor(0x00, 0x33, 0xCC));
    // The top byte is not part of the colour.
    EXPECT_EQ(CFSDStatic::ToColor(0xFF00FF00u), QColor(0, 255, 0));
    EXPECT_EQ(CFSDStatic::FromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

// The columns of an image that hold a pixel of the colour.
std::pair<int, int> InkColumns(const QImage& image, QColor ink)
{
    // Both stay -1 when no pixel matches, so a caller can tell missing ink from ink in column 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Antialiased edges blend ink and background. A tolerance of 40 per channel keeps
            // nearly pure ink and drops the blends: red half mixed into blue is about (128, 0,
            // 128) and does not count.
            if (std::abs(pixel.red() - ink.red()) < 40 &&
                std::abs(pixel.green() - ink.green()) < 40 &&
                std::abs(pixel.blue() - ink.blue()) < 40) {
                // Columns are visited from left to right, so first is set once while last moves on
                // with each match.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

struct AlignCase
{
    // The whole style word, which may carry bits above the alignment.
    uint32_t style;
    const char* where;  // "left", "centre", "right"
};

TEST(FSDStaticTest, PaintsItsColoursWithTheAlignmentOfTheStyleBits)
{
    // The value 3 is none of the three named alignments and is expected to centre. The last case
    // shows that high bits do not disturb the alignment.
    const AlignCase cases[] = {
        {SS_LEFT, "left"},
        {SS_CENTER, "centre"},
        {SS_RIGHT, "right"},
        {3, "centre"},
        {0x50000000u | SS_RIGHT, "right"},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.style);
        CFSDStatic display;
        display.resize(300, 60);
        display.setFont(PixelFont(20));
        // A fixed font stays at 20 pixels and covers a small part of the 300 pixel width, so the
        // position of the ink reveals the alignment.
        display.SetFitMode(FIT_FONT_FIXED);
        display.SetText(QStringLiteral("12:34"));
        display.SetTextColor(0x0000FF);  // red
        display.SetBkColor(0xFF0000);    // blue
        display.SetStyle(c.style);
        const QImage image = display.grab().toImage();
        // The first and the last pixel of the 300 x 60 control, in opposite corners, must both
        // show the background.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(299, 59), QColor(0, 0, 255));
        const auto [first, last] = InkColumns(image, QColor(255, 0, 0));
        // Without this check a display with no text would pass as left aligned, since last would
        // be -1 and so below 150.
        ASSERT_GE(first, 0);
        const int middle = (first + last) / 2;
        // The conversion to std::string compares the characters; == on two char pointers would
        // compare addresses.
        if (std::string(c.where) == "left")
            EXPECT_LT(last, 150);
        else if (std::string(c.where) == "right")
            EXPECT_GT(first, 150);
        else
            EXPECT_NEAR(middle, 150, 6);
    }
}

// The program's look in its dark colours leaves the count display in the user's colours:
// black on white stays black on white, a chosen pair stays that pair.
TEST(FSDStaticTest, TheDarkLookKeepsTheUsersColours)
{
    // setStyle does not take ownership, so the style is declared outside the loop and outlives
    // each display that uses it.
    CTavrelStyle style;
    const struct
    {
        COLORREF text, background;
    } cases[] = {{0x000000, 0xFFFFFF}, {0x00FFFF, 0x800000}};
    // The second pair reads as yellow (255, 255, 0) on dark blue (0, 0, 128), because the words
    // hold blue in the high byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        CFSDStatic display;
        display.setStyle(&style);
        display.setPalette(CTavrelStyle::PaletteFor(CTavrelStyle::Scheme::Dark));
        display.resize(300, 60);
        display.setFont(PixelFont(20));
        display.SetFitMode(FIT_FONT_FIXED);
        display.SetText(QStringLiteral("12:34"));
        display.SetTextColor(c.text);
        display.SetBkColor(c.background);
        const QImage image = display.grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), CFSDStatic::ToColor(c.background));
        EXPECT_EQ(image.pixelColor(299, 59), CFSDStatic::ToColor(c.background));
        EXPECT_GE(InkColumns(image, CFSDStatic::ToColor(c.text)).first, 0);
    }
}

TEST(FSDStaticTest, AlignmentReplacesOnlyTheLowBits)
{
    CFSDStatic display;
    display.SetStyle(0x50000000u | SS_CENTER);
    // The old alignment has to be cleared first: SS_CENTER is 1 and SS_RIGHT is 2, so merely
    // adding the bits would give 3.
    display.SetAlignment(SS_RIGHT);
    EXPECT_EQ(display.GetStyle(), 0x50000000u | SS_RIGHT);
    display.SetAlignment(7);  // only the two low bits are taken
    EXPECT_EQ(display.GetStyle(), 0x50000000u | 3u);
}

TEST(FSDStaticTest, RedrawPaintsAtOnceAndOnlyWhenAsked)
{
    CFSDStatic display;
    display.resize(200, 50);
    display.show();
    // Lets the paint caused by show() happen before the count is taken, so that it is not mistaken
    // for one caused by the calls below.
    QApplication::processEvents();
    const uint64_t before = display.PaintCount();
    display.SetText(QStringLiteral("00:01"));
    EXPECT_EQ(display.PaintCount(), before) << "setting the text alone must not paint";
    // No events are processed between this call and the next check, so the paint has to take place
    // inside Redraw itself, and exactly once.
    display.Redraw();
    EXPECT_EQ(display.PaintCount(), before + 1);
    // With this attribute Qt does not erase the background before a paint event; the control must
    // cover all its pixels itself.
    EXPECT_TRUE(display.testAttribute(Qt::WA_OpaquePaintEvent));
}

// The glyph pictures paint what drawText paints: the same ink in the same place.
TEST(FSDStaticTest, GlyphPicturesPaintLikeTheText)
{
    struct Case
    {
        QString text;
        uint32_t style;
        bool italic;
    };
    const Case cases[] = {
        {"12:34", SS_CENTER, false},  {"100:39", SS_RIGHT, false},   {"-00:05", SS_LEFT, false},
        {"1:02:03", SS_CENTER, true}, {"Snooze!", SS_CENTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Index 0 holds the picture drawn as text, index 1 the one drawn with the glyph cache
        // enabled.
        QImage pictures[2];
        for (int cached = 0; cached < 2; ++cached) {
            CFSDStatic display;
            display.resize(464, 270);
            QFont font = PixelFont(42);
            font.setItalic(c.italic);
            display.setFont(font);
            display.SetText(c.text);
            display.SetStyle(c.style);
            display.SetGlyphCacheEnabled(cached == 1);
            // One common format lets the images be compared pixel by pixel, without a difference
            // in alpha or layout.
            pictures[cached] = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // A second paint from the pictures already made is the same.
            if (cached == 1) {
                // An empty cache would mean that the control had drawn the text the ordinary way,
                // and the comparison would prove nothing.
                EXPECT_GT(display.GlyphCacheSize(), 0) << "painted from the pictures";
                const QImage again = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(again, pictures[1]);
            }
        }
        // No colours are set in this test, so the ink is looked for in the default black.
        const auto plain = InkColumns(pictures[0], QColor(0, 0, 0));
        const auto fast = InkColumns(pictures[1], QColor(0, 0, 0));
        EXPECT_NEAR(fast.first, plain.first, 2);
        EXPECT_NEAR(fast.second, plain.second, 2);
        int64_t difference = 0;
        for (int y = 0; y < pictures[0].height(); ++y) {
            for (int x = 0; x < pictures[0].width(); ++x)
                difference +=
                    std::abs(qGray(pictures[0].pixel(x, y)) - qGray(pictures[1].pixel(x, y)));
        }
        // The column check sees only the outer edges; the mean also catches glyphs displaced or
        // misshapen between them. Over 464 x 270 = 125280 pixels, a mean of 3 is a sum of 375840,
        // as much as some 1470 pixels turned from black to white.
        const double mean = double(difference) / (pictures[0].width() * pictures[0].height());
        EXPECT_LT(mean, 3.0) << "mean grey difference per pixel";
    }
}

// The mean width, in device pixels, of the edges between the background and the ink of
// black text on white: the partly covered pixels of each row per change between the two. A
// sharp render has about one such pixel at an edge at any scale; a stretched one has two.
double EdgeWidth(const QImage& image)
{
    int64_t partial = 0;
    int64_t edges = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool inInk = false;
        for (int x = 0; x < image.width(); ++x) {
            const double ink = 1.0 - qGray(image.pixel(x, y)) / 255.0;
            if (ink > 0.1 && ink < 0.9)
                ++partial;
            if ((ink >= 0.5) != inInk) {
                inInk = !inInk;
                ++edges;
            }
        }
    }
    return edges ? double(partial) / edges : 0.0;
}

// The display painted by its glyph pictures (or by the toolkit) into a picture of scale
// device pixels per logical one, as a screen of that device pixel ratio shows it.
QImage RenderAtScale(qreal scale, bool cached)
{
    CFSDStatic display;
    display.resize(300, 120);
    display.setFont(PixelFont(48));
    display.SetText(QStringLiteral("10:47"));
    display.SetGlyphCacheEnabled(cached);
    QImage image(QSize(300, 120) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    display.render(&image);
    if (cached) {
        EXPECT_GT(display.GlyphCacheSize(), 0) << "painted from the pictures";
    }
    return image;
}

TEST(FSDStaticTest, GlyphPicturesAreSharpAtScaleTwo)
{
    const double scale1 = EdgeWidth(RenderAtScale(1, true));
    const double scale2 = EdgeWidth(RenderAtScale(2, true));
    const double plain2 = EdgeWidth(RenderAtScale(2, false));
    ASSERT_GT(scale1, 0.0);
    // Pictures stretched from the logical size would double every edge.
    EXPECT_LT(scale2, scale1 * 1.4)
        << "edge width at scale 2 " << scale2 << ", at scale 1 " << scale1;
    EXPECT_LT(scale2, plain2 * 1.4) << "the toolkit's own text at scale 2: " << plain2;
}

TEST(FSDStaticTest, TemplatesMakeTheControlWithItsTextAndAlignment)
{
    // The template names its control by class, so the class is registered before the dialog is
    // built.
    CFSDStatic::RegisterControlClass();
    CFSDStatic::RegisterControlClass();  // a second registration is harmless
    DialogTemplate dialog;
    dialog.size = QSize(240, 320);
    ControlTemplate control;
    control.id = 1000;
    control.cls = QStringLiteral("CFSDStatic");
    control.text = QStringLiteral("00:00");
    control.style = QStringList{QStringLiteral("right")};
    control.rect = QRect(4, 4, 232, 80);
    dialog.controls.append(control);
    QWidget parent;
    const BuiltControls built = CDialogBuilder::Build(dialog, &parent);
    // The cast gives null both for a null pointer and for a control of another class, so the
    // assertion below covers either before the pointer is used.
    auto* display = qobject_cast<CFSDStatic*>(built.byId.value(1000));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetText(), QStringLiteral("00:00"));
    // Only the alignment bits are compared; the builder may set others.
    EXPECT_EQ(display->GetStyle() & SS_ALIGN_MASK, uint32_t(SS_RIGHT));
    // The template gives neither a fit mode nor colours, so these are the control's initial
    // values: fitted to its area, black on white.
    EXPECT_EQ(display->GetFitMode(), FIT_FONT_AREA);
    EXPECT_EQ(display->GetTextColor(), 0u);
    EXPECT_EQ(display->GetBkColor(), 0xFFFFFFu);
}

}  // namespace
