// A mail library without MAPISendMail.
extern "C" __attribute__((visibility("default"))) int MAPILogon() {
    return 0;
}
