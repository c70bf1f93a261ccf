#pragma once

#include <QString>

// The daily diagnostic log: Log/<YYYY-MM-DD>.Log under the program folder, one line per call,
// "时间:HH:NN:SS:ZZZ信息:<text>". Throws AppError when the folder or file cannot be written.
void writeDailyLog(const QString& text);
