#include "platform/pdfseals.h"

#include "adapters/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <set>
#include <stdexcept>

namespace {

// The key that marks a form XObject as an electronic seal.
const char* const kSealMarker = "/VMSeal";
// Seal pictures larger than this (in pixels) are scaled down before they are embedded.
constexpr int kMaxPictureEdge = 600;

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString saveFailed(const QString& path) {
    return QStringLiteral("保存文档失败：%1").arg(path);
}

// Puts the finished temporary file in place. QSaveFile::commit() does not notice when the last
// buffered block fails to reach the disk, so that flush is checked here first.
void commitOrThrow(QSaveFile& out, const QString& target) {
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        out.cancelWriting();
        throw AppError(saveFailed(target));
    }
    if (!out.commit())
        throw AppError(saveFailed(target));
}

// Feeds the writer's output into a QSaveFile; a failed write aborts the writer.
class SaveFilePipeline : public Pipeline {
public:
    explicit SaveFilePipeline(QSaveFile& file) : Pipeline("save file", nullptr), m_file(file) {}
    void write(unsigned char const* data, size_t len) override {
        if (m_file.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw std::runtime_error("write failed");
    }
    void finish() override {}

private:
    QSaveFile& m_file;
};

void openQpdf(QPDF& pdf, const QString& path) {
    pdf.setSuppressWarnings(true);
    pdf.processFile(nativePath(path).c_str());
}

bool isSeal(QPDFObjectHandle object) {
    if (!object.isStream())
        return false;
    QPDFObjectHandle marker = object.getDict().getKey(kSealMarker);
    return marker.isBool() && marker.getBoolValue();
}

QPDFObjectHandle imageStream(QPDF& pdf, int width, int height, const std::string& data,
                             const char* colorSpace) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, data);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colorSpace));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

// The seal picture as an RGB image with its alpha channel as soft mask. The writer compresses both.
QPDFObjectHandle pictureImage(QPDF& pdf, const QImage& picture) {
    QImage img = picture;
    if (img.width() > kMaxPictureEdge || img.height() > kMaxPictureEdge)
        img = img.scaled(kMaxPictureEdge, kMaxPictureEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_RGBA8888);
    const int w = img.width();
    const int h = img.height();
    std::string rgb;
    std::string alpha;
    rgb.reserve(size_t(w) * h * 3);
    alpha.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
            alpha.push_back(char(line[x * 4 + 3]));
        }
    }
    QPDFObjectHandle image = imageStream(pdf, w, h, rgb, "/DeviceRGB");
    image.getDict().replaceKey("/SMask", imageStream(pdf, w, h, alpha, "/DeviceGray"));
    return image;
}

// A form XObject over the unit square that shows the picture and carries the seal marker.
QPDFObjectHandle sealForm(QPDF& pdf, QPDFObjectHandle image) {
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, "/Im0 Do\n");
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 1, 1)));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    dict.replaceKey("/Resources", resources);
    dict.replaceKey(kSealMarker, QPDFObjectHandle::newBool(true));
    return form;
}

// The page's own resources with its own XObject dictionary, copied first where they are inherited
// or shared with other pages (a shallow copy of shared resources still shares the nested dictionary).
QPDFObjectHandle ownResources(QPDFPageObjectHelper& page) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    resources.replaceKey("/XObject", xobjects.isDictionary() ? xobjects.shallowCopy()
                                                             : QPDFObjectHandle::newDictionary());
    return resources;
}

QString number(double value) {
    return QString::number(value, 'f', 4);
}

// The "cm" operator that puts the unit square, upright as the page is shown, at the seal's place.
QString placementMatrix(QPDFPageObjectHelper& page, const PdfSeals::Placement& seal) {
    QPDFObjectHandle::Rectangle box = page.getCropBox(false, false).getArrayAsRectangle();
    const double llx = qMin(box.llx, box.urx);
    const double lly = qMin(box.lly, box.ury);
    const double w = qAbs(box.urx - box.llx);
    const double h = qAbs(box.ury - box.lly);
    QPDFObjectHandle rotateValue = page.getAttribute("/Rotate", false);
    int rotate = rotateValue.isInteger() ? int(rotateValue.getIntValue()) : 0;
    rotate = ((rotate % 360) + 360) % 360 / 90 * 90;

    // Shown point (x right, y down) back to user space relative to the crop box.
    const double x = seal.centre.x();
    const double y = seal.centre.y();
    double u = x;
    double v = h - y;
    int cosr = 1;
    int sinr = 0;
    switch (rotate) {
    case 90:
        u = y, v = x, cosr = 0, sinr = 1;
        break;
    case 180:
        u = w - x, v = y, cosr = -1, sinr = 0;
        break;
    case 270:
        u = w - y, v = h - x, cosr = 0, sinr = -1;
        break;
    default:
        break;
    }
    const double s = seal.size;
    const double cx = llx + u;
    const double cy = lly + v;
    const double a = s * cosr, b = s * sinr, c = -s * sinr, d = s * cosr;
    const double e = cx - 0.5 * (a + c);
    const double f = cy - 0.5 * (b + d);
    return QStringList{number(a), number(b), number(c), number(d), number(e), number(f)}.join(
               QLatin1Char(' ')) +
           QStringLiteral(" cm");
}

void placeSeals(QPDF& pdf, const QList<PdfSeals::Placement>& seals, const QImage& picture) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::map<int, QList<PdfSeals::Placement>> byPage;
    for (const PdfSeals::Placement& seal : seals) {
        if (seal.pageIndex < 0 || seal.pageIndex >= int(pages.size()) || seal.size <= 0)
            throw std::runtime_error("seal outside the document");
        byPage[seal.pageIndex].append(seal);
    }
    QPDFObjectHandle image = pictureImage(pdf, picture);
    for (auto& [index, pageSeals] : byPage) {
        QPDFPageObjectHelper& page = pages[size_t(index)];
        QPDFObjectHandle resources = ownResources(page);
        QString content = QStringLiteral("\nQ\n");
        int suffix = 1;
        for (const PdfSeals::Placement& seal : pageSeals) {
            // Unique among all the page's resource names, so earlier seals are kept.
            const std::string name = resources.getUniqueResourceName("/VMSeal", suffix);
            resources.getKey("/XObject").replaceKey(name, sealForm(pdf, image));
            content += QStringLiteral("q ") + placementMatrix(page, seal) + QLatin1Char(' ') +
                       QString::fromStdString(name) + QStringLiteral(" Do Q\n");
        }
        // The page's own content runs inside q/Q so whatever state it leaves cannot move the seals.
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, content.toStdString()), false);
    }
}

} // namespace

namespace PdfSeals {

int countSeals(const QString& path) {
    try {
        QPDF pdf;
        openQpdf(pdf, path);
        std::set<QPDFObjGen> seals;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (auto& [key, object] : page.getFormXObjects()) {
                if (isSeal(object))
                    seals.insert(object.getObjGen());
            }
        }
        return int(seals.size());
    } catch (const std::exception&) {
        throw AppError(QStringLiteral("无法读取文档：%1").arg(path));
    }
}

void writeSealed(const QString& source, const QString& target, const QList<Placement>& seals,
                 const QImage& picture) {
    if (!seals.isEmpty() && picture.isNull())
        throw AppError(saveFailed(target));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(saveFailed(target));
    try {
        QPDF pdf;
        openQpdf(pdf, source);
        placeSeals(pdf, seals, picture);
        SaveFilePipeline pipeline(out);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipeline);
        writer.write();
    } catch (const std::exception&) {
        out.cancelWriting();
        throw AppError(saveFailed(target));
    }
    commitOrThrow(out, target);
}

void copySafely(const QString& source, const QString& target) {
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw AppError(saveFailed(target));
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            throw AppError(saveFailed(target));
        }
    }
    commitOrThrow(out, target);
}

} // namespace PdfSeals
