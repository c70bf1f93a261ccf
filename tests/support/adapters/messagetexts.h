#pragma once

#include <QString>

// The product's texts that several suites compare, written out once here and not taken from the
// product's own constants: a text changed in the product fails the suites until it is changed here.
namespace MessageTexts {

inline const QString kInfoCaption = QStringLiteral("提示"); // the caption of an information box
inline const QString kTenderDbUnconnected = QStringLiteral("连接招标文件数据库失败");
// The start of the message of a failed read of the working database (the cause follows).
inline const QString kWorkingDbReadFailed = QStringLiteral("读取文件“SSTBBase.db”失败");
inline const QString kPackageDamaged = QStringLiteral("导入招标文件失败，请检查招标文件是否已经损坏");
inline const QString kNoReviewItems = QStringLiteral("招标文件未找到详细评审信息，请确认招标文件是否正确");
inline const QString kProjectNameTaken = QStringLiteral("项目名称已经存在，请重新输入项目名称");
inline const QString kConfirmUnlink = QStringLiteral("确定要取消关联吗？");
inline const QString kLinkFailed = QStringLiteral("评审项关联失败，请稍后重试");
inline const QString kUnlinkFailed = QStringLiteral("评审项取消关联失败，请稍后重试");
// A request whose connection is not made within the test settings' connect time-out of one second.
inline const QString kConnectTimedOut = QStringLiteral("连接超时（1秒内未能建立连接）");

} // namespace MessageTexts
