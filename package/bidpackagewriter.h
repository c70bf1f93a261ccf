#pragma once

#include <QString>

class QWidget;

// The bid package (".bFile"): a zip of two members, the agent's encryption of the project's TBFile
// folder ("<base>.SSK") and the signature information ("SigInfo.txt"), deflated at level 6 and
// protected with the package password (traditional PKWARE encryption).

// The path with the extension of its file name replaced (appended when the name has none).
QString withExtension(const QString& path, const QString& extension);

// Writes the open project's bid package to packagePath, which the user chose: refills the staging
// database with the project's rows (one transaction), copies it into the project, runs the bid
// encryption sequence (its QR window owned by owner) and zips the two members. The intermediate files
// ("<base>.SSG", "<base>.SSK", "SigInfo.txt") are made in a private folder beside the package and
// removed on every path; a package name whose intermediate names would not fit the file system is
// refused before anything else. The package is written into a new file beside the target and renamed
// into place, so a failure never leaves a half-written package nor removes an earlier one.
// 0 written; -1 failed with the reason in sMsg (possibly empty).
int writeBidPackage(const QString& packagePath, QWidget* owner, QString& sMsg);

// The last step of writeBidPackage: zips the two members under the package password into a file
// beside the package, then renames it over the package. Throws AppError when that fails.
void zipBidPackage(const QString& packagePath, const QString& sskPath, const QString& sigInfoPath);
