// Texts shared by every reader of the text formats.
#pragma once

namespace trelvik {

inline constexpr const char* kWhiteSpace = " \t\r\n";
inline constexpr const char* kCommentMark = "//";

}  // namespace trelvik
