#pragma once

#include <QString>

class QWidget;

// The bid encryption sequence: logs the bidder in at the signing platform by QR code, gives the bid
// PDF its final name, archives the project's TBFile folder into ssgPath, has the local signing agent
// encrypt that archive into sskPath and writes the signature information to sigInfoPath.
// True when all three files are written; false with the reason in sMsg. An archive or signature file
// that cannot be written, or an agent reply that is no JSON, throws AppError. The QR window is owned
// by owner.
bool EncryptBidFile(const QString& ssgPath, const QString& sskPath, const QString& sigInfoPath, QString& sMsg,
                    QWidget* owner = nullptr);

// The bid PDF's name after the bidder's organisation and the bid section number. Both come from
// outside (the platform's reply, the tender), so each drops control characters, the nine characters
// no name may hold (/ \ : * ? " < > |) and its trailing dots and blanks, and the organisation's name
// (then the section number) is shortened so that the name stays within 255 bytes: a bare file name
// in the project's TBFile\File folder that the buyer can extract on any system.
QString bidDocumentName(const QString& orgName, const QString& bdbh);

// Copies the staging database to Project\<open project>\TBFile\Data\STZBPack.db, creating the folder
// when missing and replacing the copy there. False when the copy could not be made.
bool copyStagingDatabaseToProject();
