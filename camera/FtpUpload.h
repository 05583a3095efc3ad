#pragma once
// One file sent to an FTP server with libcurl: binary mode, the bytes from
// memory, bounded waits for the connection and for a transfer that stalls.
// The password goes to libcurl only: it is never part of the URL, a log or
// an error text.
#include <string>
#include <string_view>

struct FtpTarget {
    std::string Host;  // dotted IPv4 address
    int Port = 21;
    std::string User;
    std::string Password;
    std::string RemoteName;  // in the user's start folder
    int ConnectTimeoutSeconds = 15;
    // A transfer slower than one byte a second for this long is given up.
    int StallSeconds = 30;
};

// The FTP account for the camera's firmware: QUIRN_FTP_USER (default
// "root"), QUIRN_FTP_PASSWORD and QUIRN_FTP_PORT (default 21). False when
// no password is set or the port is no number of 1..65535.
bool FtpAccountFromEnvironment(FtpTarget& target);

// Sends data to the target as the remote file; true when libcurl reports
// success. error receives libcurl's text of a failure. Safe on a worker
// thread once FtpInit ran on the main thread.
bool FtpUpload(const FtpTarget& target, std::string_view data, std::string& error);

// libcurl's one-time set-up; call on the main thread before a worker uploads.
void FtpInit();
