#pragma once
// A call made once every pass of the event loop while the watch lives: a
// call that posts itself again each time it runs comes once a pass.
#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <utility>

class EveryPass {
public:
    explicit EveryPass(std::function<void()> pass) : pass_(std::move(pass)) { Post(); }
    ~EveryPass() { *alive_ = false; }
    EveryPass(const EveryPass&) = delete;
    EveryPass& operator=(const EveryPass&) = delete;

private:
    void Post()
    {
        QMetaObject::invokeMethod(
            qApp,
            [this, alive = alive_] {
                if (!*alive) return;
                pass_();
                Post();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> pass_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
