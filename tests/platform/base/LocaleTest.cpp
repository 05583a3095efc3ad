/*
 * Checks the locale-dependent number, date and time texts under the C locale, which a scope object
 * installs for the calling thread, and the helper that describes where two texts first differ.
 */
#include "platform/base/Locale.h"

#include <gtest/gtest.h>
#include <locale.h>

#include "tests/support/TextCompare.h"

namespace {

// Runs the test body in the given locale on this thread only.
class ThreadLocale {
public:
    // newlocale returns null for an unknown name; the thread's locale then stays as it was and
    // Valid tells the test.
    explicit ThreadLocale(const char* name) : locale_(newlocale(LC_ALL_MASK, name, nullptr))
    {
        if (locale_) previous_ = uselocale(locale_);
    }
    ~ThreadLocale()
    {
        if (!locale_) return;
        // The old locale must be back before the free, as a locale still in use may not be freed.
        uselocale(previous_);
        freelocale(locale_);
    }
    bool Valid() const { return locale_ != nullptr; }

private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

TEST(Locale, CFormsOfNumbersDatesAndTimes)
{
    ThreadLocale c("C");
    ASSERT_TRUE(c.Valid());
    const TDateTime t = EncodeDateTime(2026, 12, 31, 13, 5, 9, 400);
    EXPECT_EQ(LocaleDecimalPoint(), '.');
    EXPECT_EQ(LocaleShortDate(t), "12/31/26");
    EXPECT_EQ(LocaleShortTime(t), "13:05");
    EXPECT_EQ(LocaleLongTime(t), "13:05:09");
    // Year 1 begins about 693,600 days before day 0, so this value precedes it and gives empty
    // text.
    EXPECT_EQ(LocaleShortDate(-700000.0), "");
}

TEST(TextCompare, NamesTheFirstDifferenceWithEscapes)
{
    // Lines and columns count from 1, and the quoted rest stops after its line break: "z\nq" is
    // shown without the q. Equal texts give an empty result.
    const struct {
        const char* expected;
        const char* actual;
        const char* difference;
    } cases[] = {
        {"a\tb\r\n", "a\tb\r\n", ""},
        {"1\t2\r\n3\t4\r\n", "1\t2\r\n3 4\r\n", "line 2, column 2: expected \"\\t4\\r\\n\", got \" 4\\r\\n\""},
        {"x\r\n", "x\n", "line 1, column 2: expected \"\\r\\n\", got \"\\n\""},
        {"ab", "abc", "line 1, column 3: expected \"<end of text>\", got \"c\""},
        {"\x01", "z\nq", "line 1, column 1: expected \"\\x01\", got \"z\\n\""},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstTextDifference(c.expected, c.actual), c.difference) << c.actual;
}

}  // namespace
