#include "Platform/StandardError.h"
#include "QuorvelApp.h"

// Calls writeLinesPlain before running the app; run's result is the exit status.
int main(int argc, char** argv) {
    StandardError::writeLinesPlain();
    return QuorvelApp::run(argc, argv);
}
