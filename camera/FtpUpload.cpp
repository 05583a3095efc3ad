/*
 * Sends a memory buffer to an FTP server in one blocking libcurl transfer. User, password and port
 * come from the environment, the caller adds host and remote name, and the transfer pulls its
 * bytes through a read callback. The one-time set-up has to come first.
 */
#include "camera/FtpUpload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/text/NumberFormat.h"

namespace {

// data points to the view of the bytes still unsent, which each call shortens at the front. With
// 40000 bytes left and room for 16384, three calls return 16384, 16384 and 7232; a further one
// would return 0, which tells libcurl that the data has ended.
size_t ReadChunk(char* buffer, size_t size, size_t count, void* data)
{
    auto* left = static_cast<std::string_view*>(data);
    const size_t n = std::min(size * count, left->size());
    std::copy_n(left->data(), n, buffer);
    left->remove_prefix(n);
    return n;
}

}  // namespace

void FtpInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool FtpAccountFromEnvironment(FtpTarget& target)
{
    const char* user = std::getenv("QUIRN_FTP_USER");
    const char* password = std::getenv("QUIRN_FTP_PASSWORD");
    const char* port = std::getenv("QUIRN_FTP_PORT");
    target.User = user && *user ? user : "root";
    // An empty variable counts as unset. After false the target may be partly filled and must not
    // be used.
    if (!password || !*password) return false;
    target.Password = password;
    target.Port = 21;
    if (port && *port) {
        int value = 0;
        if (!TryTextToInt(port, value) || value < 1 || value > 65535) return false;
        target.Port = value;
    }
    return true;
}

bool FtpUpload(const FtpTarget& target, std::string_view data, std::string& error)
{
    error.clear();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "libcurl cannot start";
        return false;
    }
    std::string_view left = data;
    // Zeroed so that an empty buffer shows that libcurl left no detail; the general text for the
    // code is used then.
    char message[CURL_ERROR_SIZE] = {};
    const std::string url = "ftp://" + target.Host + ":" + std::to_string(target.Port) + "/" + target.RemoteName;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, target.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, target.Password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &left);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(target.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(target.StallSeconds));
    // Keeps libcurl from using signals for time-outs, which would not suit a transfer on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        error = *message ? message : curl_easy_strerror(result);
        // Whatever a server echoed into the text, the password does not leave here.
        for (std::size_t at; !target.Password.empty() && (at = error.find(target.Password)) != std::string::npos;)
            error.replace(at, target.Password.size(), "***");
    }
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}
