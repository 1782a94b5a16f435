#pragma once
// Station texts are single bytes; widgets speak QString. Latin-1 is the conversion for them,
// made only here at the widget boundary. File names are the exception: they are what the file
// system holds, UTF-8 here, and are shown and typed as such.
#include <QString>
#include <QStringDecoder>

#include <string>

namespace kvn {

inline QString ToQ(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
inline std::string FromQ(const QString& s) {
    return s.toLatin1().toStdString();
}

// A file name: UTF-8 when it is that; a name that is not (a label's single bytes, an old
// list) reads as Latin-1, as before.
inline QString FileNameToQ(const std::string& s) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(s.data(), qsizetype(s.size())));
    return utf8.hasError() ? ToQ(s) : decoded;
}
// A file name typed by the operator, as the file system writes it.
inline std::string FileNameFromQ(const QString& s) {
    return s.toUtf8().toStdString();
}

} // namespace kvn
