/*
 * Checks which strings pass as a single path component (empty, dot names, slashes, backslashes and
 * a tab fail), that checkedPathPart throws ZError on a bad one, and that withTrailingSlash adds a
 * slash only when none ends the text.
 */
#include "core/common/Error.h"
#include "core/common/SafePath.h"

#include <gtest/gtest.h>

TEST(SafePath, RefusesPartsThatCouldLeaveTheirFolder)
{
    for (const char* good : {"Standard", "Müller GmbH", "12", "A.B"})
        EXPECT_TRUE(isSafePathPart(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "x\ty", "../x"})
        EXPECT_FALSE(isSafePathPart(QString::fromUtf8(bad))) << bad;
    EXPECT_THROW(checkedPathPart(".."), ZError);
    EXPECT_EQ(withTrailingSlash("/data"), "/data/");
    EXPECT_EQ(withTrailingSlash("/data/"), "/data/");
}
