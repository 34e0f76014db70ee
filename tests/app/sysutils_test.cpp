/*
 * Tests five platform helpers. StrToFloat either returns a double or raises EOverflow or
 * EConvertError, and either message quotes the input through QuotedText between apostrophes.
 * QuotedText keeps at most 40 UTF-16 units on one line and adds an ellipsis when it cuts.
 * Exception::what gives the message in UTF-8, and FloatToStr prints 15 significant digits.
 * CreateBitmap copies a one-plane 32-bit buffer into an opaque RGB32 image, gives a null image for
 * any other layout or a zero size, and raises when the image cannot be allocated.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/Bitmap.h"
#include "platform/SysUtils.h"

namespace {

// A decimal of 5,000 zeros after the point and then a 1: far below the smallest double.
std::string tinyDecimal(const char *sign) { return sign + ("0." + std::string(5000, '0') + "1"); }

TEST(StrToFloatTest, AcceptsPlainDecimals) {
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"50", 50},
        {"50.0", 50},
        {" 50 ", 50},
        {"\t50\t", 50},
        {"75\n", 75},  // a pasted line
        {"\r\n75\r\n", 75},
        {"\v50\f", 50},
        {" \t\n\r\v\f50 \t\n\r\v\f", 50},
        {"+50", 50},
        {"-50", -50},
        {"7.25", 7.25},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E-3", 1e-3},
        {"2.5e+2", 250},
        {"0", 0},
        {"-0", -0.0},
        {"007", 7},
        {"0.000e99999", 0},
        {"4.9e-324", 0x1p-1074},  // the smallest double, not taken for an underflow
        {"3e-324", 0x1p-1074},
        // Closer to zero than any double: read as zero with its sign, as the decimal rounds.
        {"2e-324", 0},
        {"1e-400", 0},
        {"1e-4950", 0},
        {"-1e-4950", -0.0},
        {"1e-99999999999999999999", 0},
        {"0.0001e-99999999999999999999", 0},
        {"100e-326", 0},
        {tinyDecimal(""), 0},
        {tinyDecimal("-"), -0.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        // Failure output shows only 40 characters, so the 5,002-character tinyDecimal texts do not
        // flood the log.
        const std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
        try {
            const double value = StrToFloat(QString::fromStdString(c.text));
            // Compared as bits, so that -0 and 0 differ.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value))
                << "case " << i << " \"" << shown << "\": " << value << " instead of " << c.value;
        } catch (const Exception &e) {
            // Any raise at all fails the case, since every text here is a valid number.
            ADD_FAILURE() << "case " << i << " \"" << shown << "\" raised: " << e.what();
        }
    }
}

TEST(StrToFloatTest, RefusesEverythingElseNamingTheText) {
    const struct {
        const char *text;
        bool tooLarge;  // a number beyond double rather than no number at all
    } cases[] = {
        {"", false},
        {" ", false},
        {"abc", false},
        {"5O", false},
        {"1,5", false},
        {"0x10", false},
        {"inf", false},
        {"nan", false},
        {"50abc", false},
        {"1e", false},
        {"e5", false},
        {".", false},
        {"--5", false},
        {"+-5", false},
        {"5 0", false},
        {"infinity", false},
        {"\xd9\xa5", false},  // an Arabic-Indic digit
        {"\xc2\xa0"
         "50",
         false},  // a no-break space is not ASCII white space
        {"50\x1c", false},
        {"1e400", true},
        {"-1e400", true},
        {"1e309", true},
        {"1e99999999999999999999", true},
        {"1.8e308", true},
        {"0.01e311", true},
    };
    // Each text must raise. Which exception it raises depends on tooLarge, and both kinds must
    // quote the whole input as QuotedText renders it.
    for (const auto &c : cases) {
        const QString qtext = QString::fromUtf8(c.text);
        try {
            const double value = StrToFloat(qtext);
            // Reached only when the text was wrongly accepted.
            ADD_FAILURE() << '"' << c.text << "\" was taken as " << value;
        } catch (const EOverflow &e) {
            EXPECT_TRUE(c.tooLarge) << '"' << c.text << "\" was taken as too large: " << e.what();
            // Quoting through QuotedText lets the user see exactly which text was refused, cut and
            // made printable as a label shows it.
            EXPECT_TRUE(
                e.Message().contains(QLatin1Char('\'') + QuotedText(qtext) + QLatin1Char('\'')))
                << '"' << c.text << "\" gave the message: " << e.what();
        } catch (const EConvertError &e) {
            EXPECT_FALSE(c.tooLarge)
                << '"' << c.text << "\" was not taken as a number: " << e.what();
            EXPECT_TRUE(
                e.Message().contains(QLatin1Char('\'') + QuotedText(qtext) + QLatin1Char('\'')))
                << '"' << c.text << "\" gave the message: " << e.what();
        }
    }
    // A long text is quoted by its start only.
    const QString longText(10000, QLatin1Char('7'));
    // The trailing 'x' makes the text invalid. The quote keeps only the first 40 sevens and an
    // ellipsis, so the message never shows the 'x'.
    try {
        StrToFloat(longText + QLatin1Char('x'));
        ADD_FAILURE() << "a 10,001-character text was taken as a number";
    } catch (const EConvertError &e) {
        // Checks the whole message, so the apostrophes, the U+2026 ellipsis and the wording are
        // fixed.
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("'%1\u2026' is not a valid number.").arg(QString(40, QLatin1Char('7'))));
    }
}

// Tab, newline, carriage return, vertical tab and form feed become spaces. Other control
// characters, line and paragraph separators and bidi overrides or isolates become U+FFFD. Markup,
// Hebrew and accented letters pass unchanged.
TEST(QuotedTextTest, QuotesAShortPrefixOnOneLine) {
    const struct {
        QString text;
        QString quoted;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(40, QLatin1Char('a')), QString(40, QLatin1Char('a'))},
        {QString(41, QLatin1Char('a')), QString(40, QLatin1Char('a')) + QChar(0x2026)},
        {QString(10000, QLatin1Char('a')), QString(40, QLatin1Char('a')) + QChar(0x2026)},
        {QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
        {QStringLiteral("7\n5\t\r\v\f"), QStringLiteral("7 5    ")},
        {QStringLiteral("\x1b\x7f\u0085"), QStringLiteral("\ufffd\ufffd\ufffd")},
        {QStringLiteral("a\u2028b\u2029c"), QStringLiteral("a\ufffdb\ufffdc")},
        {QStringLiteral("\u202ex\u202a\u2067\u2069"), QStringLiteral("\ufffdx\ufffd\ufffd\ufffd")},
        {QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u00e9"),
         QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u00e9")},
        // A character beyond 16 bits at the cut is left out whole, not halved.
        {QString(39, QLatin1Char('a')) + QStringLiteral("\U0001F600b"),
         QString(39, QLatin1Char('a')) + QChar(0x2026)},
        {QString(38, QLatin1Char('a')) + QStringLiteral("\U0001F600b"),
         QString(38, QLatin1Char('a')) + QStringLiteral("\U0001F600\u2026")},
    };
    // Lengths count UTF-16 units. With 39 'a's the emoji would take units 40 and 41, so it is
    // dropped whole. With 38 'a's it ends exactly at 40, and only the 'b' is cut.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(QuotedText(cases[i].text), cases[i].quoted)
            << "case " << i << ": \"" << cases[i].text.left(50).toStdString() << '"';
    }
}

// Covers the empty message and characters of two, three and four UTF-8 bytes.
TEST(ExceptionTest, WhatIsTheMessageInUtf8) {
    const char *const messages[] = {"", "plain", "\xce\xbb = 1,5 \xe2\x82\xac \xf0\x9f\x98\x80"};
    for (const char *message : messages) {
        const Exception error(QString::fromUtf8(message));
        EXPECT_STREQ(error.what(), message);
        EXPECT_EQ(error.Message(), QString::fromUtf8(message));
    }
}

// For example, 123456789012345678 keeps 15 digits, 123456789012345|678, and rounds the last one up
// to give 1.23456789012346e+17.
TEST(FloatToStrTest, FifteenSignificantDigitsWithoutTrailingZeros) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {double(0.02f), "0.0199999995529652"},  // the phase after the first tick
        {0, "0"},
        {1, "1"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {double(float(0.1)), "0.100000001490116"},
        {123456789012345678.0, "1.23456789012346e+17"},
    };
    for (const auto &c : cases) {
        // Compared as std::string, so the exponent's sign and digit count are checked exactly.
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text);
    }
}

TEST(CreateBitmapTest, CopiesTheBufferIntoAnOpaqueImage) {
    std::uint8_t pixels[3 * 2 * 4];
    // All four bytes of pixel i equal 40*i+1 (1, 41, …, 201). The byte order does not matter, and
    // the source alpha byte is never 255, so an opaque result must come from CreateBitmap itself.
    for (int i = 0; i < 6; ++i) {
        std::fill_n(pixels + i * 4, 4, std::uint8_t(40 * i + 1));
    }
    // Arguments are width 3, height 2, one plane and 32 bits per pixel.
    const QImage image = CreateBitmap(3, 2, 1, 32, pixels);
    std::fill_n(pixels, sizeof pixels, 0);  // the image owns its own copy
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // Pixels run row by row: pixel 4 sits at (1, 1) with grey 161.
    for (int i = 0; i < 6; ++i) {
        const int grey = 40 * i + 1;
        EXPECT_EQ(image.pixel(i % 3, i / 3), qRgb(grey, grey, grey)) << "pixel " << i;
        // QImage::pixel on Format_RGB32 reports alpha 255 whatever is stored, so the raw scan-line
        // word is read to check the stored byte.
        const auto stored = reinterpret_cast<const QRgb *>(image.constScanLine(i / 3))[i % 3];
        EXPECT_EQ(qAlpha(stored), 255) << "pixel " << i;
    }
    // The buffer is all zeros by now; only the depth of 24 makes this one null.
    EXPECT_TRUE(CreateBitmap(3, 2, 1, 24, pixels).isNull()) << "only 32-bit pixels are supported";
}

TEST(CreateBitmapTest, AnyLayoutButOnePlaneOf32BitPixelsGivesANullImage) {
    std::uint8_t pixels[3 * 2 * 4];
    std::fill_n(pixels, sizeof pixels, std::uint8_t(0xa5));
    const struct {
        std::uint32_t planes, bitsPerPixel;
        const void *bits;
    } cases[] = {
        {0, 32, pixels}, {2, 32, pixels}, {3, 32, pixels},  {0xffffffffu, 32, pixels},
        {1, 24, pixels}, {1, 16, pixels}, {1, 64, pixels},  {1, 0, pixels},
        {1, 31, pixels}, {2, 16, pixels}, {1, 32, nullptr},
    };
    // Shows that the same size and buffer work with the one layout, so each null below comes from
    // the layout or the missing buffer alone.
    ASSERT_FALSE(CreateBitmap(3, 2, 1, 32, pixels).isNull()) << "the one layout supported";
    for (const auto &c : cases) {
        // Every case keeps width 3 and height 2, so only the planes, the bits per pixel or the
        // null buffer can cause the null.
        EXPECT_TRUE(CreateBitmap(3, 2, c.planes, c.bitsPerPixel, c.bits).isNull())
            << c.planes << " planes of " << c.bitsPerPixel << "-bit pixels"
            << (c.bits == nullptr ? ", no buffer" : "");
    }
}

// A zero width or height gives a null image rather than raising, whatever the buffer holds.
TEST(CreateBitmapTest, ZeroSizesGiveANullImage) {
    std::uint8_t pixel[4] = {};
    EXPECT_TRUE(CreateBitmap(0, 2, 1, 32, pixel).isNull());
    EXPECT_TRUE(CreateBitmap(3, 0, 1, 32, pixel).isNull());
    EXPECT_TRUE(CreateBitmap(0, 0, 1, 32, pixel).isNull());
}

// Sizes that QImage refuses before it allocates anything, as it reports memory it cannot get:
// the failure must raise, not give a picture that silently never appears. The pixel buffer is
// never read, since no image is made.
TEST(CreateBitmapTest, AnImageThatCannotBeMadeRaises) {
    std::uint8_t pixel[4] = {};
    const struct {
        std::uint32_t width, height;
    } cases[] = {{100'000'000, 1}, {0x80000000u, 1}, {1, 0x80000000u}, {0xffffffffu, 0xffffffffu}};
    for (const auto &c : cases) {
        try {
            const QImage image = CreateBitmap(c.width, c.height, 1, 32, pixel);
            ADD_FAILURE() << c.width << " by " << c.height << " gave an image of " << image.width()
                          << " by " << image.height();
        } catch (const Exception &e) {
            // The message must mention memory so the user sees why no picture appeared.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("memory"))) << e.what();
            // The size is named as "width by height" in decimal, for example "2147483648 by 1".
            EXPECT_TRUE(e.Message().contains(QStringLiteral("%1 by %2").arg(c.width).arg(c.height)))
                << e.what();
        }
    }
}

}  // namespace
