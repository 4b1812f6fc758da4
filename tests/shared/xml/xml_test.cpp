#include "shared/xml/xml.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(XmlHeader, Compiles) { SUCCEED(); }

}  // namespace
}  // namespace surpio::shared
