#pragma once

// Everything a program that serves interfaces or takes callbacks uses. A program that only calls includes
// RCF/Interface.h (through the interface declarations) and links rcf_client.
#include "RCF/ClientStub.h"
#include "RCF/ClientTransport.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/RcfSession.h"
#include "RCF/ServerStub.h"
