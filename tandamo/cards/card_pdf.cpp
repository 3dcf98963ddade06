// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/card_pdf.h"

#include <QCoreApplication>
#include <hpdf.h>
#include <memory>

namespace tandamo {

namespace {

// Wraps a JPEG in a one-page PDF with libharu, entirely in memory. libharu reports errors through
// a callback, so record_error notes them in an HpdfError that jpeg_page_pdf owns and checks
// between its steps, and describe turns it into the message. The finished document goes to
// libharu's own stream and is copied from there into the returned bytes.
struct HpdfError {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Keeps only the first error, since later ones may merely follow from it. It returns normally, so
// libharu's caller carries on and has to look at the code itself.
void record_error(HPDF_STATUS code, HPDF_STATUS detail, void* user_data) {
    auto* error = static_cast<HpdfError*>(user_data);
    if (error->code == HPDF_OK) {
        error->code = code;
        error->detail = detail;
    }
}

// The code is padded to four hex digits and the detail is decimal: code 26 with detail 0 reads
// "0x001a, 0".
QString describe(const HpdfError& error) {
    return QCoreApplication::translate("tandamo::Cards", "PDF gagal dibuat (libharu 0x%1, %2)")
        .arg(qulonglong(error.code), 4, 16, QLatin1Char('0'))
        .arg(qulonglong(error.detail));
}

} // namespace

common::Result<QByteArray> jpeg_page_pdf(const QByteArray& jpeg, int width, int height,
                                         const QString& hidden_text) {
    // Declared before the document, so that it is destroyed after it: libharu holds its address
    // for the callback.
    HpdfError error;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> pdf(HPDF_New(record_error, &error),
                                                                               &HPDF_Free);
    if (!pdf) {
        return common::Result<QByteArray>::failure(
            QCoreApplication::translate("tandamo::Cards", "PDF gagal dibuat: libharu tidak tersedia"));
    }
    HPDF_Page page = HPDF_AddPage(pdf.get());
    if (page != nullptr) {
        HPDF_Page_SetWidth(page, HPDF_REAL(width));
        HPDF_Page_SetHeight(page, HPDF_REAL(height));
    }
    HPDF_Image image =
        error.code == HPDF_OK
            ? HPDF_LoadJpegImageFromMem(pdf.get(), reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                        HPDF_UINT(jpeg.size()))
            : nullptr;
    if (image != nullptr) {
        HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(width), HPDF_REAL(height));
    }
    // Invisible text over the picture, so that a viewer can find and copy what the card says.
    const QByteArray text = hidden_text.toLatin1();
    if (image != nullptr && !text.isEmpty() && error.code == HPDF_OK) {
        HPDF_Font font = HPDF_GetFont(pdf.get(), "Helvetica", "WinAnsiEncoding");
        HPDF_Page_BeginText(page);
        HPDF_Page_SetTextRenderingMode(page, HPDF_INVISIBLE);
        HPDF_Page_SetFontAndSize(page, font, 10);
        // PDF coordinates start at the bottom left, so the text's baseline lies 20 points below
        // the top edge: at 430 on a page 450 high.
        HPDF_Page_TextOut(page, 10, HPDF_REAL(height - 20), text.constData());
        HPDF_Page_EndText(page);
    }
    if (error.code == HPDF_OK) {
        HPDF_SaveToStream(pdf.get());
    }
    if (error.code != HPDF_OK || page == nullptr || image == nullptr) {
        return common::Result<QByteArray>::failure(describe(error));
    }
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf.get())), Qt::Uninitialized);
    // Rewinds the stream, so that the read starts at the first byte.
    HPDF_ResetStream(pdf.get());
    // Passed in as the room in the buffer and set by the read to the bytes delivered; a smaller
    // number means a cut-off PDF and fails below.
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    const HPDF_STATUS read =
        HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    // Reading the last chunk reports the end of the stream, which is no failure.
    if ((read != HPDF_OK && read != HPDF_STREAM_EOF) || qsizetype(size) != bytes.size()) {
        return common::Result<QByteArray>::failure(describe(error));
    }
    return bytes;
}

QString libharu_version() {
    return QString::fromLatin1(HPDF_GetVersion());
}

} // namespace tandamo
