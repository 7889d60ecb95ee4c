/*
 * Checks that TrimRight keeps leading blanks and that Find counts from zero.
 */
#include <gtest/gtest.h>

#include "platform/ui/cstring.h"

TEST(CString, TrimAndFind) {
    CString s("  abc  ");
    s.TrimRight();
    EXPECT_EQ(s, "  abc");
    EXPECT_EQ(s.Find('b'), 3);
}
