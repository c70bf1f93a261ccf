/*
 * Runs the completeness checks of the open project (sCurPrjName) against the working database.
 * Each public Check passes a private check to checked, which turns a DataReadError into -1 with
 * the read's own message. The private checks read through select, which reuses the single shared
 * query DM->qryrun, so a new select discards the rows of the one before. Findings about several
 * fields are gathered with addLine, so all of them are shown together.
 */
#include "package/completenesschecks.h"

#include "adapters/existingfile.h"
#include "adapters/programfolder.h"
#include "adapters/texttrim.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/storedfiles.h"

#include <QRegularExpression>

namespace BidChecks {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The break goes only between lines: one finding has none, and two empty fields A and B give
// "[A]…\r\n[B]…".
void addLine(QString& sMsg, const QString& line) {
    if (!sMsg.isEmpty())
        sMsg += kLineBreak;
    sMsg += line;
}

// A select on the working database; one that cannot be read raises DataReadError.
TQuery& select(const QString& sql) {
    // The project name is bound as the only parameter, so every statement given here has exactly
    // one placeholder.
    DM->qryrun.open(sql, {sCurPrjName});
    return DM->qryrun;
}

// Runs a check; a read that fails fails the check with its own cause, never with a finding about
// rows that were not read.
template <typename Check> int checked(QString& sMsg, Check check) {
    // The catch replaces sMsg as a whole, so lines the check had already added give way to the
    // read's cause.
    try {
        return check();
    } catch (const DataReadError& e) {
        sMsg = e.message();
        return -1;
    }
}

int bidOpeningTable(QString& sMsg) {
    TQuery& rows = select(QStringLiteral("select * from tOpenBidSet where PrjName=?"));
    if (rows.eof()) {
        sMsg = QStringLiteral("尚未填写开标一览表");
        return -1;
    }
    int result = 0;
    // The loop does not stop at the first empty field, so every empty field gets its own line.
    for (; !rows.eof(); rows.next()) {
        if (trimBlanksAndControls(rows.asText(QStringLiteral("NodeData"))).isEmpty()) {
            addLine(sMsg, QLatin1Char('[') + rows.asText(QStringLiteral("ControlCaption")) +
                              QStringLiteral("]不能为空"));
            result = -1;
        }
    }
    // The price is checked only when every field is filled. Finishing the loop first also matters
    // because the next select reuses the same query.
    if (result == -1)
        return result;
    TQuery& price = select(QStringLiteral("select * from tOpenBidSet where PrjName=? and IsTBBJ=1"));
    // Only the first row marked IsTBBJ=1 is tested. A table with no such row passes here;
    // CheckTBBJ reports that case.
    if (!price.eof() && !isValidBidPrice(price.asText(QStringLiteral("NodeData")))) {
        sMsg = QStringLiteral("投标报价项格式填写不正确，请重新填写");
        result = -1;
    }
    return result;
}

// The bid document's row and file: noRow or noFile in sMsg when one is missing.
int bidDocument(StoredFiles::Side side, const QString& noRow, const QString& noFile, QString& sMsg) {
    const std::optional<StoredFileRow> row = StoredFiles::bidDocument(*DM, sCurPrjName, side);
    if (!row) {
        sMsg = noRow;
        return -1;
    }
    // The row's stored path is resolved through ProgramFolder::storedFile before its existence is
    // tested.
    if (!isExistingFile(ProgramFolder::storedFile(row->filePath))) {
        sMsg = noFile;
        return -1;
    }
    return 0;
}

int bidPrice(QString& sMsg) {
    TQuery& rows = select(
        QStringLiteral("select ControlCaption,NodeData from tOpenBidSet where PrjName=? and IsTBBJ=1"));
    if (rows.eof()) {
        sMsg = QStringLiteral("未发现投标报价项");
        return -1;
    }
    // Only the first price row is tested.
    if (!isValidBidPrice(rows.asText(QStringLiteral("NodeData")))) {
        sMsg = QLatin1Char('[') + rows.asText(QStringLiteral("ControlCaption")) +
               QStringLiteral("]此项为投标报价项只限填写整数和小数，填写有误，请重新填写");
        return -1;
    }
    return 0;
}

int projectInformation(QString& sMsg) {
    TQuery& rows = select(QStringLiteral(
        "select a.NodeData,b.[IsNull],b.ControlCaption from tPrjSourceInfo a left join tBaseInfoMode b "
        "on a.NodeName=b.NodeName where a.PrjName=?"));
    if (rows.eof()) {
        sMsg = QStringLiteral("请先填写项目基本信息并保存");
        return -1;
    }
    int result = 0;
    for (; !rows.eof(); rows.next()) {
        // A row without a matching rule reads as 0: the field must be filled.
        if (trimBlanksAndControls(rows.asText(QStringLiteral("NodeData"))).isEmpty() &&
            rows.asInteger(QStringLiteral("IsNull")) == 0) {
            // As in bidOpeningTable, every empty required field adds a line before the check
            // fails.
            addLine(sMsg, QLatin1Char('[') + rows.asText(QStringLiteral("ControlCaption")) +
                              QStringLiteral("]不能为空"));
            result = -1;
        }
    }
    return result;
}

} // namespace

bool isValidBidPrice(const QString& text) {
    // Only spaces count as blanks, not tabs. " 12.5 ", "5.", ".5" and "1e3" pass; ".", "1,000" and
    // "" fail.
    static const QRegularExpression number(
        QStringLiteral(R"(\A *[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? *\z)"));
    return number.match(text).hasMatch();
}

int CheckKBYLB(QString& sMsg) {
    return checked(sMsg, [&sMsg] { return bidOpeningTable(sMsg); });
}

int CheckTBWJ(QString& sMsg) {
    return checked(sMsg, [&sMsg] {
        return bidDocument(StoredFiles::Side::Bid, QStringLiteral("尚未导入投标文件"),
                           QStringLiteral("未找到导入的投标文件"), sMsg);
    });
}

int CheckTBBJ(QString& sMsg) {
    return checked(sMsg, [&sMsg] { return bidPrice(sMsg); });
}

int CheckXMXX(QString& sMsg) {
    return checked(sMsg, [&sMsg] { return projectInformation(sMsg); });
}

int CheckTBWJExists(QString& sMsg) {
    return checked(sMsg, [&sMsg] {
        // Unlike CheckTBWJ, a row of any side is accepted, and the messages differ.
        return bidDocument(StoredFiles::Side::Any, QStringLiteral("本项目投标文件尚未导入"),
                           QStringLiteral("本项目投标文件不存在"), sMsg);
    });
}

QString existingBidDocument() {
    // This is not wrapped in checked, so a read failure reaches the caller. A row whose file is
    // missing gives the same empty result as no row.
    const std::optional<StoredFileRow> row = StoredFiles::bidDocument(*DM, sCurPrjName);
    if (!row)
        return {};
    const QString path = ProgramFolder::storedFile(row->filePath);
    return isExistingFile(path) ? path : QString();
}

} // namespace BidChecks
