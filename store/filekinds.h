#pragma once

// The kinds of a project's files in tFile: the side a file belongs to (FileZTType) and what it is
// (FileType). Both columns hold numbers; statements bind these values.

namespace FileSide {
inline constexpr int Tender = 0; // a file of the tender, from the tender package
inline constexpr int Bid = 1;    // a file of the bid, added by the supplier
} // namespace FileSide

namespace FileKind {
inline constexpr int TenderDocument = 0;   // 招标文件
inline constexpr int BidTemplate = 1;      // 投标文件模板
inline constexpr int TenderAttachment = 2; // 招标文件其他附件
inline constexpr int BidDocument = 4;      // 投标文件, the imported PDF
inline constexpr int BidAttachment = 5;    // 投标文件其他附件
} // namespace FileKind
