#pragma once

// A TCP port of 127.0.0.1 that was free a moment ago, for servers that cannot take port 0.
int free_port();
