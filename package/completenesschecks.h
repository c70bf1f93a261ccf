#pragma once

#include <QString>

// The completeness checks of the open project that "生成" runs before a bid package is written. Each
// returns 0 when it passes, or -1 with its finding in sMsg (lines joined by CR LF). A select that
// cannot be read fails the check with the read's failure in sMsg.
namespace BidChecks {

// The bid-opening table has rows, every field is filled, and the bid-price value is a number.
int CheckKBYLB(QString& sMsg);
// The bid document has been imported and its file exists.
int CheckTBWJ(QString& sMsg);
// A bid-price field exists and holds a number.
int CheckTBBJ(QString& sMsg);
// The saved project information fills every field that must not be empty.
int CheckXMXX(QString& sMsg);
// The bid document's row and file exist (any FileZTType).
int CheckTBWJExists(QString& sMsg);

// Full path of the open project's bid document (FileZTType 1, FileType 4) when its row names a file
// that exists inside the program folder; empty otherwise. A row that cannot be read raises
// DataReadError.
QString existingBidDocument();

// A text that the standard text-to-number conversion accepts: optional blanks, an optional sign,
// digits with at most one ".", an optional exponent, optional blanks, and at least one digit.
bool isValidBidPrice(const QString& text);

} // namespace BidChecks
