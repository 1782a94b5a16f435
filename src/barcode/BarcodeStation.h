#pragma once
// The bar-code reader and everything it drives: the serial port and its settings, the
// 100 ms poll that joins received characters into labels (a label is complete after two
// polls without new characters), the label handling, the automatic field selection
// settings, and the Start or Stop that a label asks of the next poll.
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>

#include "barcode/AutoSelSetup.h"
#include "barcode/KeyboardWedge.h"
#include "barcode/LabelHandler.h"

namespace kvn {

class BarcodeHost;

// Where labels come from: the serial port, or a scanner that types them ("Reader" key).
enum class ReaderKind { Serial, Keyboard };

// The serial settings from the configuration, as the enable procedure reads them.
struct ReaderSettings {
    int port = 0;
    std::string device;       // a device file that wins over the port number when given
    std::string lineSettings; // "9600,N,8,1"
    int handshake = 0;
    std::string DevicePath() const; // the device file, or /dev/ttyS<port - 1>
};

class BarcodeStation : public QObject {
    Q_OBJECT
  public:
    explicit BarcodeStation(std::unique_ptr<BarcodeHost> host, QObject* parent = nullptr);
    ~BarcodeStation() override;

    // Start-up: the boxes from "Enabled" and "AutoStart", then the Enable click.
    void StartUp();
    // The "Enable" box clicked (checked or not).
    void SetEnable(bool checked);
    bool Enable() const { return enable_; }
    // The reader setting: "Serial" or "Keyboard"; an enabled reader is enabled again.
    void SetReaderKind(ReaderKind kind);
    ReaderKind Kind() const { return kind_; }
    // Keystrokes are to be watched for scans: a keyboard reader, enabled.
    bool KeyboardActive() const { return enable_ && kind_ == ReaderKind::Keyboard; }
    KeyboardWedge& Wedge() { return wedge_; }
    // A label a keyboard scanner typed; the next poll handles it as one from the port.
    // false when no keyboard reader is enabled.
    bool KeyboardLabel(std::string label);
    // The "Auto Start" box clicked.
    void SetAutoStart(bool checked);
    bool AutoStart() const { return labels_.autoStart; }
    // Around the "Settings" dialog: the message poll stops while it is open.
    void SettingsOpened();
    void SettingsClosed();

    // TimerBC's tick.
    void PollTick();
    bool TimerActive() const { return timerBC_.isActive(); }
    QTimer& TimerBC() { return timerBC_; }
    bool PortOpen() const { return port_.isOpen(); }
    const std::string& Buffer() const { return buffer_; }

    PendingAction Pending() const { return labels_.Pending(); }
    LabelHandler& Labels() { return labels_; }
    AutoSelSetup& AutoSel() {
        autoSel_.EnsureLoaded();
        return autoSel_;
    }
    BarcodeHost& Host() { return *host_; }

  signals:
    void changed(); // the boxes or the reader's state

  private:
    bool OpenReader();
    // The end of a label's way in, whatever brought it: expansion, then caret or percent
    // handling.
    void HandleLabel(std::string label);
    void ReportedError(const std::string& description);

    std::unique_ptr<BarcodeHost> host_;
    AutoSelSetup autoSel_;
    LabelHandler labels_;
    QSerialPort port_;
    QTimer timerBC_;
    std::string buffer_;
    ReaderKind kind_ = ReaderKind::Serial;
    KeyboardWedge wedge_;
    std::deque<std::string> typed_; // scans waiting for the poll
    int idle_ = 0;
    bool busy_ = false; // a label is being handled: the poll must not run again inside it
    bool enable_ = false;
};

// The "Reader" key: "Keyboard" (any case) or else the serial port.
ReaderKind ReadReaderKind();

// Reads the "Barcode" keys; *error says why when a number does not fit.
ReaderSettings ReadReaderSettings(std::string* error = nullptr);

} // namespace kvn
