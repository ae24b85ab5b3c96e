#pragma once

#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Makes file permission bits bind this thread even when it runs as root (as in CI), so a test can
// make a file its program cannot open: drops the capabilities that bypass them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) from the effective set while the object lives. A program started in the
// meantime gets them back unless `forPrograms` also drops them from the bounding set, which lasts
// for the rest of this process.
class PermissionBitsBind {
public:
    explicit PermissionBitsBind(bool forPrograms = false) {
        ::syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
            if (forPrograms)
                ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        }
        ::syscall(SYS_capset, &m_header, reduced);
    }
    ~PermissionBitsBind() { ::syscall(SYS_capset, &m_header, m_saved); }
    PermissionBitsBind(const PermissionBitsBind&) = delete;
    PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};
