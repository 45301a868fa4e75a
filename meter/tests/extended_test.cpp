// The extended type's operations on cases with a known answer.
#include <gtest/gtest.h>

#include "exact_values.h"
#include "extended.h"

namespace {

TEST(ExtendedPlaceholder, OneThird)
{
    EXPECT_EQ(Bits(Ratio(1, 3)), "+3ffd:aaaaaaaaaaaaaaab");
}

}  // namespace
