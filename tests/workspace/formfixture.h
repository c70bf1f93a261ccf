#pragma once

// A stand-in main window for the template forms: a plain widget owning the two scroll boxes, over a
// fresh program folder with an open project whose template rows the tests write.

#include "platform/components.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "tests/support/store/programfixture.h"

#include <QBoxLayout>
#include <QTest>
#include <QWidget>

class FormFixture {
public:
    FormFixture() {
        rFileSetInfo.width = 400;
        // The name holds an apostrophe and Chinese text, so any code building SQL or paths from it
        // meets both.
        sCurPrjName = QStringLiteral("O'Neil 项目");
        sCurTypeIndex = QStringLiteral("3");
        owner.setObjectName(QStringLiteral("frmMain"));
        info = new TcxScrollBox(&owner, QStringLiteral("scrlbx1"));
        bidOpening = new TcxScrollBox(&owner, QStringLiteral("scrlbxkbyl"));
    }

    // Caption is the node name plus 标题 and IsTBBJ is 0; the project default reads sCurPrjName at
    // each call. A failed QVERIFY here returns from this helper only, and the test goes on with
    // the failure recorded.
    void addBidRow(const QString& node, const QString& controlType, const QString& controlName,
                   const QString& dataType = QString(), const QString& nodeData = QString(),
                   const QString& project = sCurPrjName) {
        QVERIFY(DM->ExcSQL(
            "insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,ControlType,"
            "DataType,IsTBBJ,NodeData) values(?,?,?,?,?,?,0,?)",
            {project, node, controlName, QString(node + "标题"), controlType, dataType, nodeData}));
    }
    void addInfoRow(const QString& node, int controlType, const QString& nodeData = QString()) {
        QVERIFY(DM->ExcSQL("insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,ControlType) "
                           "values(?,?,?,?,?)",
                           {sCurPrjName, node, QString(node + "标题"), nodeData, controlType}));
    }
    // Adds one entry of a control's item list at the given position.
    void addDictItem(const QString& controlName, const QString& item, int index) {
        QVERIFY(DM->ExcSQL("insert into tControldict(controlname,svalue,Iindex) values(?,?,?)",
                           {controlName, item, index}));
    }
    // Adds a rule row with IsNull 0, applying to every category unless one is given.
    void addRule(const QString& node, const QString& controlName, const QString& controlType,
                 const QString& connectNode, const QString& connectValue, const QString& category = "all") {
        QVERIFY(DM->ExcSQL(
            "insert into tBaseInfoMode(NodeName,ControlName,ControlType,ControlCaption,ConnectNode,"
            "ConnectValue,[IsNull],Category) values(?,?,?,?,?,?,0,?)",
            {node, controlName, controlType, QString(node + "标题"), connectNode, connectValue, category}));
    }

    // Names of the row panels of a box, top to bottom.
    static QStringList rowNames(TcxScrollBox* box) {
        // Only layout items holding a widget count, so spacers and stretches are skipped.
        QStringList names;
        // The box's content must already have a layout when this is called.
        QLayout* layout = box->content()->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget())
                names.append(w->objectName());
        return names;
    }

    // Searches every descendant of owner by object name; returns null when none matches.
    template <typename T> T* find(const QString& name) { return owner.findChild<T*>(name); }

    // Returns <no row> to tell a missing row apart from an empty NodeData; when several rows
    // match, the first returned row is read.
    QString stored(const QString& node, const QString& project = sCurPrjName) {
        if (!DM->RunSQL("select NodeData from tOpenBidSet where PrjName=? and NodeName=?", {project, node}) ||
            DM->qryrun.eof())
            return QStringLiteral("<no row>");
        return DM->qryrun.asText("NodeData");
    }

    ProgramFixture program;
    QWidget owner;
    TcxScrollBox* info = nullptr;
    TcxScrollBox* bidOpening = nullptr;
};
