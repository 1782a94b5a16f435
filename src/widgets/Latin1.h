#pragma once
// Station texts are single bytes; widgets speak QString. Latin-1 is the one conversion,
// made only here at the widget boundary.
#include <QString>

#include <string>

namespace kvn {

inline QString ToQ(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
inline std::string FromQ(const QString& s) { return s.toLatin1().toStdString(); }

} // namespace kvn
