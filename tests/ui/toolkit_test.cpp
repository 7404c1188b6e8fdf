/*
 * Starts the control engine and the skin, then joins OLE; S_OK rather than S_FALSE shows the
 * thread was still uninitialised.
 */
#include "foundation/base/com.h"
#include "ui/toolkit.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(Toolkit, LeavesTheThreadsApartmentToItsOwner)
{
    InitControlEngine();
    StartSkin();
    const ComApartment ole{ComApartment::WithOle{}};
    EXPECT_EQ(ole.Result(), S_OK) << "the toolkit joined OLE itself, which nothing would ever leave";
}

} // namespace
} // namespace qel::test
