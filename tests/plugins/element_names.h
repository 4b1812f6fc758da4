#pragma once
// The names of a settings text's elements below its root, in document order,
// so that a test can compare the whole list at once.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shared/xml/xml.h"

namespace surpio::testing {

// Empty (and a test failure) when the root is missing.
inline std::vector<std::string> ElementNames(std::string_view xmlText, std::string_view root) {
  shared::TXml doc;
  doc.SetText(xmlText);
  std::vector<std::string> names;
  const shared::TXmlNode* top = doc.Nodes().NodeByName(root);
  EXPECT_NE(top, nullptr) << "no element " << root;
  if (top == nullptr) return names;
  for (const shared::TXmlNode& child : top->Children()) names.push_back(child.Name());
  return names;
}

}  // namespace surpio::testing
