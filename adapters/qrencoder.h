#pragma once

#include <QByteArray>
#include <vector>

// The module matrix of a QR code (model 2) of the given bytes in 8-bit mode, error-correction
// level L; the encoder chooses version and mask. No quiet zone: callers draw it.
struct QrMatrix {
    int size = 0; // modules per side; 0 when the data could not be encoded
    std::vector<bool> dark;
    bool isDark(int column, int row) const { return dark[static_cast<size_t>(row * size + column)]; }
};

QrMatrix encodeQr(const QByteArray& bytes);
