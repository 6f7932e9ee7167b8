// Reads a form description into a bare panel: the reader's complaint, or "accepted".
#pragma once

#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/SysUtils.h"

namespace vcl {

inline std::string ReadFault(const std::string& text, TPublishedSection& published) {
  TPanel root(nullptr);
  try {
    ReadComponents(root, published, ParseFormDescription(text));
  } catch (const EReadError& error) {
    return error.what();
  }
  return "accepted";
}

inline std::string ReadFault(const std::string& text) {
  TPublishedSection published;
  return ReadFault(text, published);
}

}  // namespace vcl
