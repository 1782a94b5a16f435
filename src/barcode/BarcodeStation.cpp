/*
 * Connects the bar-code reader to the label handling. A QTimer ticking every 100 ms drives
 * PollTick, which first carries out any Start or Stop a previous label left pending and then takes
 * at most one label: from the queue of keyboard scans, or from the serial buffer once two ticks
 * pass with no new bytes. HandleLabel expands compressed labels and hands the text to the caret or
 * percent handling of LabelHandler. SetEnable opens or closes the port from the "Barcode"
 * configuration keys, and busy_ keeps a tick that lets events run from starting another.
 */
#include "barcode/BarcodeStation.h"

#include <cmath>

#include "barcode/BarcodeHost.h"
#include "barcode/LabelCompression.h"
#include "config/Config.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr const char* kSection = "Barcode";
// At 100 ms a tick and two quiet ticks, a serial label counts as complete after about 200 ms
// without new characters.
constexpr int kPollMs = 100;
constexpr int kQuietPolls = 2;

// 16-bit integer of a key; false when the number does not fit.
bool Int16Key(const char* key, int& out) {
    // Rounds before the range test, so 32767.4 is taken as 32767 while 32767.6 rounds to 32768 and
    // is refused; on refusal out keeps its value.
    const double v = std::round(LeadNum(ReadIni(kSection, key)));
    if (v < -32768 || v > 32767) return false;
    out = static_cast<int>(v);
    return true;
}

struct LineSettings {
    qint32 baud = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits bits = QSerialPort::Data8;
    QSerialPort::StopBits stop = QSerialPort::OneStop;
};

// "9600,N,8,1"; nullopt for a text a serial port cannot take.
std::optional<LineSettings> ParseLineSettings(const std::string& text) {
    const auto parts = QString::fromLatin1(text.c_str()).split(QLatin1Char(','));
    // Exactly four comma-separated parts are needed; "9600,N,8" or "9600,N,8,1,0" gives nullopt.
    if (parts.size() != 4) return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    // The baud must parse as a positive integer; a text such as "96OO" makes toInt fail.
    if (!ok || s.baud <= 0) return std::nullopt;
    const QString p = parts[1].trimmed().toUpper();
    if (p == QLatin1String("N"))
        s.parity = QSerialPort::NoParity;
    else if (p == QLatin1String("E"))
        s.parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("O"))
        s.parity = QSerialPort::OddParity;
    else if (p == QLatin1String("M"))
        s.parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("S"))
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) return std::nullopt;
    // Only 5 to 8 data bits are accepted, and the cast relies on QSerialPort::DataBits using those
    // numbers as its values.
    s.bits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    // Stop bits are compared as text, so "1.0" or "2.0" is refused.
    if (stop == QLatin1String("1"))
        s.stop = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stop = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stop = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

} // namespace

std::string ReaderSettings::DevicePath() const {
    // A device name given in the configuration wins; otherwise port 1 maps to /dev/ttyS0 and port
    // 2 to /dev/ttyS1.
    if (!Trim(device).empty()) return Trim(device);
    return "/dev/ttyS" + std::to_string(port - 1);
}

ReaderKind ReadReaderKind() {
    return Upper(Trim(ReadIni(kSection, "Reader"))) == "KEYBOARD" ? ReaderKind::Keyboard
                                                                  : ReaderKind::Serial;
}

ReaderSettings ReadReaderSettings(std::string* error) {
    ReaderSettings s;
    // The || stops at the first overflow, so a bad Port leaves HandShake unread at 0; the other
    // fields are still read, and only the error text tells the caller to stop.
    if (!Int16Key("Port", s.port) || !Int16Key("HandShake", s.handshake)) {
        if (error) *error = "Overflow";
    }
    s.device = ReadIni(kSection, "Device");
    // A key left out (or blank) takes the line most readers come set to: 9600 8N1.
    const auto key = [](const char* name, const char* byDefault) {
        std::string v = Trim(ReadIni(kSection, name));
        return v.empty() ? std::string(byDefault) : v;
    };
    // Parity keeps only its first letter, so "Even" becomes "E"; with every key blank the line is
    // "9600,N,8,1".
    s.lineSettings = key("BaudRate", "9600") + "," + key("Parity", "N").substr(0, 1) + "," +
                     key("Bits", "8") + "," + key("StopBits", "1");
    return s;
}

BarcodeStation::BarcodeStation(std::unique_ptr<BarcodeHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)), labels_(*host_, autoSel_) {
    timerBC_.setInterval(kPollMs);
    connect(&timerBC_, &QTimer::timeout, this, &BarcodeStation::PollTick);
}

BarcodeStation::~BarcodeStation() = default;

void BarcodeStation::StartUp() {
    // Only the stored box values are read here; SetEnable does the opening and may still fail.
    enable_ = LeadNum(ReadIni(kSection, "Enabled")) != 0;
    labels_.autoStart = LeadNum(ReadIni(kSection, "AutoStart")) != 0;
    SetEnable(enable_);
}

void BarcodeStation::ReportedError(const std::string& description) {
    host_->Message("Reported error.\n" + description, "Serial Port Setting");
}

bool BarcodeStation::OpenReader() {
    std::string error;
    const ReaderSettings s = ReadReaderSettings(&error);
    if (!error.empty()) {
        ReportedError(error);
        return false;
    }
    const auto line = ParseLineSettings(s.lineSettings);
    if (!line) {
        ReportedError("Invalid line settings \"" + s.lineSettings + "\"");
        return false;
    }
    // The handshake indexes kFlow below, so it is checked to 0..3 before the port is touched.
    if (s.handshake < 0 || s.handshake > 3) {
        ReportedError("Invalid handshaking " + std::to_string(s.handshake));
        return false;
    }
    // Closing first lets a re-enable reopen the port with new settings; clearing the error drops
    // one left from earlier use, so error() below describes this open.
    port_.close();
    port_.clearError();
    port_.setPortName(QString::fromLocal8Bit(s.DevicePath().c_str()));
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto e = port_.error();
        // These three mean the device cannot be had (missing, not permitted, or failing to open)
        // and get the plain "unavailable" message; other errors show Qt's own error text.
        if (e == QSerialPort::DeviceNotFoundError || e == QSerialPort::PermissionError ||
            e == QSerialPort::OpenError) {
            std::string text = "Port number" + NumText(double(s.port)) + " is unavailable.";
            if (!Trim(s.device).empty()) text += "\n" + s.DevicePath();
            host_->Message(text);
        } else {
            ReportedError(port_.errorString().toStdString());
        }
        return false;
    }
    if (!port_.setBaudRate(line->baud) || !port_.setParity(line->parity) ||
        !port_.setDataBits(line->bits) || !port_.setStopBits(line->stop)) {
        ReportedError(port_.errorString().toStdString());
        return false;
    }
    // Readers powered or woken by the modem lines want DTR and RTS on; a device without
    // those lines (a pseudo-terminal, some USB adapters) refuses them, which is no fault.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    // A refused DTR or RTS leaves an error behind; clearing it keeps errorString below about the
    // flow control alone.
    port_.clearError();
    // Both kinds at once are not offered by the port; RTS/CTS is the stricter of the two.
    static constexpr QSerialPort::FlowControl kFlow[4] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl,
        QSerialPort::HardwareControl};
    // Handshake 0 is no flow control, 1 XON/XOFF, 2 and 3 RTS/CTS.
    if (!port_.setFlowControl(kFlow[s.handshake])) {
        ReportedError(port_.errorString().toStdString());
        return false;
    }
    return true;
}

void BarcodeStation::SetEnable(bool checked) {
    enable_ = checked;
    kind_ = ReadReaderKind();
    // Queued keyboard scans are dropped on every enable or disable, so a scan typed under the old
    // reader never reaches the new one.
    typed_.clear();
    if (checked && kind_ == ReaderKind::Keyboard) {
        // The scanner is a keyboard: no port to open, the poll only carries out labels.
        port_.close();
        wedge_.Configure(ReadWedgeSettings());
        timerBC_.start();
        WriteIni(kSection, "Enabled", "1");
    } else if (checked) {
        // A serial reader that fails to open starts no poll and leaves "Enabled" in the
        // configuration as it was.
        if (OpenReader()) {
            timerBC_.start();
            WriteIni(kSection, "Enabled", "1");
        }
    } else {
        port_.close();
        timerBC_.stop();
        WriteIni(kSection, "Enabled", "0");
    }
    emit changed();
}

void BarcodeStation::SetReaderKind(ReaderKind kind) {
    // The key is written first because SetEnable reads the kind back from the configuration, not
    // from the argument.
    WriteIni(kSection, "Reader", kind == ReaderKind::Keyboard ? "Keyboard" : "Serial");
    if (enable_) {
        SetEnable(true);
    } else {
        kind_ = kind;
        emit changed();
    }
}

bool BarcodeStation::KeyboardLabel(std::string label) {
    if (!KeyboardActive()) return false;
    typed_.push_back(std::move(label));
    return true;
}

void BarcodeStation::SetAutoStart(bool checked) {
    labels_.autoStart = checked;
    WriteIni(kSection, "AutoStart", checked ? "1" : "0");
    emit changed();
}

void BarcodeStation::SettingsOpened() {
    autoSel_.EnsureLoaded();
    host_->SetMessagePollEnabled(false);
}

void BarcodeStation::SettingsClosed() {
    host_->SetMessagePollEnabled(true);
}

void BarcodeStation::PollTick() {
    // HandleLabel lets events run while it waits for the run-list loading and the settle time, and
    // those events include this timer's tick; the flag keeps such a nested tick from taking a
    // second label.
    if (busy_) return;
    busy_ = true;
    // Done clears busy_ on every return below, so an early return never leaves the poll locked.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};

    // A label's Start or Stop is carried out on the tick after it was read, before any new label
    // is handled; End and Cleared are only reset here.
    const PendingAction action = labels_.Pending();
    if (action == PendingAction::Start)
        host_->Start();
    else if (action == PendingAction::Stop)
        host_->Stop();
    labels_.SetPending(PendingAction::None);

    if (kind_ == ReaderKind::Keyboard) {
        // One scan a tick: each arrived whole, ended by its suffix.
        if (typed_.empty()) return;
        // Keyboard labels skip the quiet-tick count: the wedge has already found where each one
        // ends.
        std::string label = std::move(typed_.front());
        typed_.pop_front();
        HandleLabel(std::move(label));
        return;
    }
    if (!port_.isOpen()) return;
    // New bytes restart the quiet count; ticks without bytes count only while a label is partly
    // received, so an idle port never produces an empty label.
    if (port_.bytesAvailable() > 0) {
        const QByteArray bytes = port_.readAll();
        buffer_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        idle_ = 0;
    } else if (!buffer_.empty()) {
        ++idle_;
    }
    // Example: bytes arrive at ticks 1 and 2, none at 3 and 4; idle_ reaches 2 at tick 4 and the
    // buffer becomes one label.
    if (idle_ != kQuietPolls) return;
    idle_ = 0;

    // The buffer is cleared after the move because a moved-from string has no guaranteed content.
    std::string label = std::move(buffer_);
    buffer_.clear();
    HandleLabel(std::move(label));
}

void BarcodeStation::HandleLabel(std::string label) {
    if (label.empty()) return;
    // A compressed label is replaced by its expansion before anything else reads it; a refused one
    // is reported and dropped, with the file error when the long-label route failed and the damage
    // message otherwise.
    if (label[0] == kCompressedLead) {
        const Expansion expanded = ExpandLabel(label, AppDir());
        if (!expanded.text) {
            host_->Message(expanded.fileError.empty() ? std::string("Label Data Dammaged")
                                                      : expanded.fileError);
            return;
        }
        label = *expanded.text;
    }
    // The caret and percent handling consult the mirror trigger settings, so these must be loaded
    // before either runs.
    autoSel_.EnsureLoaded();
    if (label.find('^') != std::string::npos) {
        // Characters arriving meanwhile stay in the port and start the next label.
        labels_.ReadCaretLabel(label);
    } else {
        // A percent label is recognised at once; whatever came after it is noise.
        if (port_.isOpen()) {
            port_.readAll();
            port_.clear(QSerialPort::Input);
        }
        labels_.ReadPercentLabel(label);
    }
}

} // namespace kvn
