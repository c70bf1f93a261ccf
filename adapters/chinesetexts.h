#pragma once

// Qt's own texts (message-box buttons, file dialogs, calendar names and date formats) in Simplified
// Chinese, as every text of the program is: the Chinese locale becomes the default and Qt's
// translations are installed. Runs once; later calls do nothing. False when Qt's translation file
// is not installed (Qt's texts then stay English).
bool installChineseTexts();
