#pragma once

#include <QString>

// What a look-up found. A read that failed is an answer of its own, never "no row".
enum class [[nodiscard]] Lookup{Found, Absent, Failed};

// A look-up's answer with what it found: value when Found, failure (the read's message: the database
// file and the cause) when Failed. An empty optional elsewhere means "absent" only, never "failed".
template <typename T> struct [[nodiscard]] LookupResult {
    Lookup result = Lookup::Failed;
    T value{};
    QString failure;
};
