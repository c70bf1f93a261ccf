#pragma once

#include <QString>
#include <stdexcept>

// An error that ends the operation raising it; the application's error handler shows its text
// and the program goes on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
