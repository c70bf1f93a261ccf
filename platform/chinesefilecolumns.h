#pragma once

#include <QIdentityProxyModel>

// The file dialog's list as the program's texts read: the kind of each entry in Chinese ("文件夹",
// "pdf 文件") and its modification time in the program's Chinese locale. The file system model
// behind the dialog takes both from the machine's own locale and its untranslated kind names.
class ChineseFileColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
