#include "camera/FtpUpload.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "core/text/NumberFormat.h"

namespace {

struct Source {
    std::FILE* file;
    std::int64_t left;
};

size_t ReadChunk(char* buffer, size_t size, size_t count, void* data)
{
    auto* source = static_cast<Source*>(data);
    size_t room = size * count;
    if (source->left <= 0) return 0;
    if (std::int64_t(room) > source->left) room = size_t(source->left);
    const size_t n = std::fread(buffer, 1, room, source->file);
    source->left -= std::int64_t(n);
    // A file that ends early fails the transfer rather than sending less.
    return n == 0 && source->left > 0 ? CURL_READFUNC_ABORT : n;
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

bool FtpUpload(const FtpTarget& target, std::FILE* file, std::int64_t size, std::string& error)
{
    error.clear();
    if (!file || size < 0) {
        error = "no file";
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "libcurl cannot start";
        return false;
    }
    Source source{file, size};
    char message[CURL_ERROR_SIZE] = {};
    const std::string url = "ftp://" + target.Host + ":" + std::to_string(target.Port) + "/" + target.RemoteName;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, target.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, target.Password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(target.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(target.StallSeconds));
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
