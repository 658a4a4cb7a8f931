/*
 * Gives each thread a message queue and runs the send, post, fetch and dispatch cycle on it.
 * Sending calls the window procedure at once on the caller's thread, while posting stores the
 * message in the queue of the thread recorded for the window. PeekMessageA looks for posted
 * messages, then quit, paint and timers; the last three are made up when asked for. GetMessageA
 * repeats that and waits between rounds. The caller's loop then hands the message to
 * TranslateMessage, which posts characters for keys, and to DispatchMessageA. One mutex guards the
 * maps of queues and window threads, and each queue has its own.
 */
#include "platform/user/message.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/last_error.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Milliseconds GetMessageA waits, once per call, for a post from another thread when no matching
// timer is left. 0 means no wait.
std::atomic<DWORD> g_idleWait{0};

struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;
    // A tick count that may have wrapped past zero, so it is compared through Due and not with
    // `<`.
    DWORD due;
    TIMERPROC proc;
};

struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    // Quit is a flag and not an entry in `posted`, so matching posted messages are delivered
    // before it.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT nextTimerId = 0x7FF0;
    // Time and cursor position of the last posted message fetched; quit, paint and timer messages
    // leave them alone.
    DWORD lastTime = 0;
    POINT lastPos{0, 0};
};

// Functions here release this before they lock a queue's own mutex. Keep it so, or two threads
// could block each other.
std::mutex g_queuesMutex;
std::map<std::thread::id, std::shared_ptr<ThreadQueue>>& Queues() {
    static std::map<std::thread::id, std::shared_ptr<ThreadQueue>> queues;
    return queues;
}
// Thread of each window's creator is the thread that first touches its queue: the engine
// has a single user-interface thread, so windows post to the queue of the thread that
// created them, recorded here.
std::map<HWND, std::thread::id>& WindowThreads() {
    static std::map<HWND, std::thread::id> threads;
    return threads;
}

// Creates the queue on first use. The shared pointer keeps it alive for a caller even if
// ResetMessages empties the map meanwhile.
std::shared_ptr<ThreadQueue> QueueOf(std::thread::id id) {
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    auto& q = Queues()[id];
    if (!q) q = std::make_shared<ThreadQueue>();
    return q;
}

std::shared_ptr<ThreadQueue> OwnQueue() {
    return QueueOf(std::this_thread::get_id());
}

// A window that has not been sent a message yet has no record, so the calling thread stands in for
// its owner.
std::thread::id ThreadOfWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    auto it = WindowThreads().find(hwnd);
    return it == WindowThreads().end() ? std::this_thread::get_id() : it->second;
}

// The signed difference survives the wrap of the tick count: now 5 and due 0xFFFFFFFB give 10, so
// the timer is due. This holds while the two are less than 2^31 ms apart, which SetTimer's upper
// limit respects.
bool Due(DWORD now, DWORD due) {
    return int32_t(now - due) >= 0;
}

// A zero `hwnd` accepts messages of any window, -1 only those without a window, and another handle
// that window and its children. A range of 0 to 0 accepts every message number.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd == HWND(-1)) {
        if (m.hwnd != 0) return false;
    } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
        return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

bool IsInputMessage(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
}

} // namespace

namespace platform::user {

void ForgetWindowMessages(HWND hwnd) {
    auto q = QueueOf(ThreadOfWindow(hwnd));
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                       [&](const MSG& m) { return m.hwnd == hwnd; }),
                        q->posted.end());
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                       [&](const Timer& t) { return t.hwnd == hwnd; }),
                        q->timers.end());
    }
    // The thread record goes last: without it ThreadOfWindow would name the caller's thread, and
    // the wrong queue would be cleaned.
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    WindowThreads().erase(hwnd);
}

void ResetMessages() {
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    Queues().clear();
    WindowThreads().clear();
}

namespace {
// Set while this thread is inside the back end's WindowChanged, so messages sent from there do not
// notify it again.
thread_local bool t_notifying = false;
} // namespace

bool MessageMayChange(UINT m) {
    switch (m) {
    case WM_SETTEXT:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_ENABLE:
    case WM_WINDOWPOSCHANGED:
    case WM_SETFONT:
    case WM_SETREDRAW:
        return true;
    }
    // In the control ranges the listed queries are excluded and everything else counts as a
    // change, so a new message in a range notifies until it is listed here.
    if (m >= 0x00B0 && m <= 0x00FF) // edit and button messages (getters included)
        return m != EM_GETSEL && m != EM_GETLINECOUNT && m != EM_LINEINDEX && m != EM_GETLINE &&
               m != EM_LINELENGTH && m != EM_GETLIMITTEXT && m != BM_GETCHECK && m != BM_GETSTATE &&
               m != EM_GETMODIFY && m != EM_GETPASSWORDCHAR && m != EM_LINEFROMCHAR;
    if (m >= 0x0140 && m <= 0x01AF) // combo and list boxes, static images
        return m != CB_GETCOUNT && m != CB_GETCURSEL && m != CB_GETLBTEXT && m != CB_GETLBTEXTLEN &&
               m != CB_GETITEMDATA && m != CB_FINDSTRING && m != CB_FINDSTRINGEXACT &&
               m != LB_GETCOUNT && m != LB_GETCURSEL && m != LB_GETTEXT && m != LB_GETTEXTLEN &&
               m != LB_GETITEMDATA && m != LB_GETSEL && m != LB_GETSELCOUNT &&
               m != LB_GETSELITEMS && m != LB_FINDSTRING && m != LB_FINDSTRINGEXACT &&
               m != LB_GETTOPINDEX && m != LB_GETITEMHEIGHT && m != LB_GETITEMRECT &&
               m != STM_GETICON && m != STM_GETIMAGE;
    if (m >= 0x00E0 && m <= 0x00EF) return m != 0x00E1 && m != 0x00E3 && m != 0x00EA; // SBM_
    // Tab controls work the other way round: only the listed messages count as a change.
    if (m >= TCM_FIRST && m < TCM_FIRST + 0x40)
        return m == TCM_INSERTITEMA || m == TCM_SETITEMA || m == TCM_DELETEITEM ||
               m == TCM_DELETEALLITEMS || m == TCM_SETCURSEL || m == TCM_SETCURFOCUS;
    return false;
}

void Changed(HWND hwnd) {
    // The message just handled may have destroyed the window, hence the check.
    if (t_notifying || !IsWindow(hwnd)) return;
    t_notifying = true;
    platform::ui::CurrentBackend().WindowChanged(hwnd);
    t_notifying = false;
}

} // namespace platform::user

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = platform::user::Get(hwnd);
    if (!w) return 0;
    WNDPROC proc = w->proc;
    {
        // First contact records the window's thread, for posting.
        std::lock_guard<std::mutex> lock(g_queuesMutex);
        // An existing record stays, so later sends from another thread do not move the window to
        // another queue. The lock must end before the procedure runs, because that may send or
        // post and lock the same mutex again.
        WindowThreads().try_emplace(hwnd, std::this_thread::get_id());
    }
    // `w` keeps the record alive while its procedure runs, even if it destroys the window.
    LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : 0;
    // Comes after the procedure, so the back end sees the window's new state.
    if (platform::user::MessageMayChange(message)) platform::user::Changed(hwnd);
    return result;
}

// The token is valid only during this call; a null text arrives as lParam 0.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, const char* text) {
    return platform::WithText(
        text, [&](LPARAM token) { return SendMessageA(hwnd, message, wParam, token); });
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, char* buffer) {
    return platform::WithBuffer(buffer, platform::kUnknownSize, [&](LPARAM token) {
        return SendMessageA(hwnd, message, wParam, token);
    });
}

// Without a window the message goes to the caller's own queue. Time and cursor position are
// stamped here, not when the message is fetched.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        if (!platform::user::Get(hwnd)) return FALSE;
        q = QueueOf(ThreadOfWindow(hwnd));
    } else {
        q = OwnQueue();
    }
    POINT pt{};
    GetCursorPos(&pt);
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), pt});
    }
    // Wakes a GetMessageA that is waiting on this queue.
    q->wake.notify_all();
    return TRUE;
}

// No wake-up is needed, as the queue belongs to the calling thread itself. A second call before
// the quit is fetched replaces the exit code.
void PostQuitMessage(int exitCode) {
    auto q = OwnQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    q->quit = true;
    q->quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    auto q = OwnQueue();
    std::unique_lock<std::mutex> lock(q->mutex);
    // The oldest match wins, and messages skipped by the filter keep their place. Erasing
    // invalidates the iterator, which is harmless only because the function returns right after.
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!MatchesFilter(*it, hwnd, filterMin, filterMax)) continue;
        *msg = *it;
        if (remove & PM_REMOVE) q->posted.erase(it);
        q->lastTime = msg->time;
        q->lastPos = msg->pt;
        return TRUE;
    }
    // A caller that filters by a particular window does not see the quit. Removing it clears the
    // flag, so it is reported once.
    if (q->quit && (hwnd == 0 || hwnd == HWND(-1)) &&
        ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *msg = MSG{0, WM_QUIT, WPARAM(q->quitCode), 0, GetTickCount(), q->lastPos};
        if (remove & PM_REMOVE) q->quit = false;
        return TRUE;
    }
    if ((filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
        // The window code is called without the queue lock. A message posted meanwhile is found by
        // the next call, since the posted ones were already searched.
        lock.unlock();
        HWND paint = platform::user::NextWindowToPaint(hwnd == HWND(-1) ? 0 : hwnd);
        lock.lock();
        if (paint && hwnd != HWND(-1)) {
            *msg = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), q->lastPos};
            // Only a removed paint message is reported as delivered; a mere peek is not.
            if (remove & PM_REMOVE) {
                lock.unlock();
                platform::user::PaintDelivered(paint);
            }
            return TRUE;
        }
    }
    if ((filterMin == 0 && filterMax == 0) || (WM_TIMER >= filterMin && WM_TIMER <= filterMax)) {
        DWORD now = GetTickCount();
        // Timers are tried in the order they were added, not by how long they are overdue.
        for (auto& t : q->timers) {
            if (!Due(now, t.due)) continue;
            MSG m{t.hwnd, WM_TIMER, t.id, 0, now, q->lastPos};
            if (!MatchesFilter(m, hwnd, 0, 0)) continue;
            *msg = m;
            // The next due time counts from now, so missed ticks are not made up: with interval
            // 100 and due 1000, a fetch at 1350 gives 1450.
            if (remove & PM_REMOVE) t.due = now + t.interval;
            return TRUE;
        }
    }
    return FALSE;
}

// Returns FALSE for quit, TRUE for other messages and -1 for a null `msg`, which a plain truth
// test takes for a message.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    bool waited = false;
    bool timersWanted =
        (filterMin == 0 && filterMax == 0) || (WM_TIMER >= filterMin && WM_TIMER <= filterMax);
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // A true answer from the back end leads straight back to the queue, before any timer is
        // considered.
        if (platform::ui::CurrentBackend().WaitForInput()) continue;
        // Nothing that matches is queued: wait for the earliest timer that would match.
        auto q = OwnQueue();
        std::unique_lock<std::mutex> lock(q->mutex);
        DWORD now = GetTickCount();
        bool any = false;
        DWORD wait = 0xFFFFFFFFu;
        for (auto& t : q->timers) {
            if (!timersWanted || !MatchesFilter(MSG{t.hwnd, WM_TIMER, 0, 0, 0, {0, 0}}, hwnd, 0, 0))
                continue;
            any = true;
            // The shortest remaining time wins: at 1000, timers due at 1040 and 1015 give 15. One
            // that fell due since the peek gives 1.
            wait = std::min(wait, Due(now, t.due) ? 1u : t.due - now);
        }
        if (!any) {
            // Only another thread could still post: wait for it as long as the setting says.
            DWORD patience = g_idleWait.load();
            if (patience && !waited) {
                waited = true;
                // Messages that failed the filter may still be queued, so the wait ends on a
                // changed size and not on a non-empty queue.
                size_t before = q->posted.size();
                q->wake.wait_for(lock, std::chrono::milliseconds(patience),
                                 [&] { return q->posted.size() != before || q->quit; });
                continue;
            }
            // Nothing can arrive: the loop ends as if told to quit.
            lock.unlock();
            *msg = MSG{0, WM_QUIT, 0, 0, now, {0, 0}};
            return FALSE;
        }
        // Sleep does not release the lock as wait_for does, so it is released first; otherwise
        // posts from other threads would block.
        if (platform::FakeClockInstalled()) {
            lock.unlock();
            Sleep(wait);
        } else {
            // A post can end this early. Any wake-up, even a spurious one, just starts another
            // round.
            q->wake.wait_for(lock, std::chrono::milliseconds(wait));
        }
    }
}

// Leaves `msg` as it is and posts the character as a separate message. The result is TRUE for any
// key press, even one that yields no character.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int vk = int(msg->wParam);
    int ch = -1;
    // The sign of the key state says whether the key is down, and its low bit whether it is
    // toggled on.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    if (vk >= 'A' && vk <= 'Z') {
        // Control with C gives 'C' - 'A' + 1 = 3. Otherwise Shift and Caps Lock cancel each other,
        // so both together give 'c'.
        if (control)
            ch = vk - 'A' + 1;
        else
            ch = (shift != caps) ? vk : vk - 'A' + 'a';
    } else if (vk >= '0' && vk <= '9' && !control) {
        ch = vk;
    } else if (vk == VK_SPACE) {
        ch = ' ';
    } else if (vk == VK_RETURN) {
        ch = '\r';
    } else if (vk == VK_BACK) {
        ch = 8;
    } else if (vk == VK_TAB) {
        ch = '\t';
    } else if (vk == VK_ESCAPE) {
        ch = 27;
    }
    if (ch >= 0)
        PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(ch),
                     msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER) {
        TIMERPROC proc = nullptr;
        auto q = OwnQueue();
        {
            std::lock_guard<std::mutex> lock(q->mutex);
            // The timer is looked up again, so one killed since the message was fetched no longer
            // has its procedure called.
            for (auto& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam) proc = t.proc;
        }
        // Called after the lock is released, since a timer procedure may call SetTimer or
        // KillTimer, which lock the same queue. The window procedure is then skipped.
        if (proc) {
            proc(msg->hwnd, WM_TIMER, UINT(msg->wParam), GetTickCount());
            return 0;
        }
    }
    if (!msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
    // Only the back end can bring input while the thread waits; a headless one has none, so
    // waiting ends at once rather than never.
    platform::ui::CurrentBackend().WaitForInput();
    return TRUE;
}

DWORD GetMessageTime() {
    return OwnQueue()->lastTime;
}

DWORD GetMessagePos() {
    POINT p = OwnQueue()->lastPos;
    // x goes in the low word and y in the high word, each cut to 16 bits: (-5, 20) gives
    // 0x0014FFFB.
    return MAKELONG(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}

// Looks only at the calling thread's posted key and mouse messages and does not ask the back end.
BOOL GetInputState() {
    auto q = OwnQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    for (auto& m : q->posted)
        if (IsInputMessage(m.message)) return TRUE;
    return FALSE;
}

// A window's timer lives in the queue of that window's thread, and setting the same id again
// restarts it. Without a window, `id` is ignored and a fresh one is returned. 0 means failure.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !platform::user::Get(hwnd)) return 0;
    if (!hwnd && !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    elapseMs = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF); // Windows' minimum interval
    auto q = hwnd ? QueueOf(ThreadOfWindow(hwnd)) : OwnQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    DWORD due = GetTickCount() + elapseMs;
    if (hwnd) {
        for (auto& t : q->timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = elapseMs;
                t.due = due;
                t.proc = proc;
                // Id 0 is answered with 1 because 0 means failure, but the timer itself keeps id
                // 0.
                return id ? id : 1;
            }
        q->timers.push_back(Timer{hwnd, id, elapseMs, due, proc});
        return id ? id : 1;
    }
    UINT fresh = q->nextTimerId++;
    q->timers.push_back(Timer{0, fresh, elapseMs, due, proc});
    return fresh;
}

// A timer without a window must be killed on the thread that set it, because only the caller's
// queue is searched.
BOOL KillTimer(HWND hwnd, UINT id) {
    auto q = hwnd ? QueueOf(ThreadOfWindow(hwnd)) : OwnQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    // A WM_TIMER already in the queue for it goes too.
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                   [&](const MSG& m) {
                                       // PeekMessageA does not store the timer messages it makes,
                                       // so the ones found here came through PostMessageA.
                                       return m.message == WM_TIMER && m.hwnd == hwnd &&
                                              m.wParam == id;
                                   }),
                    q->posted.end());
    return TRUE;
}

namespace platform::ui {

void SetIdleWait(DWORD milliseconds) {
    g_idleWait = milliseconds;
}

// Counts posted messages of the calling thread only; a pending quit, paint or due timer is not
// included.
size_t QueuedMessageCount() {
    auto q = OwnQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    return q->posted.size();
}

} // namespace platform::ui
