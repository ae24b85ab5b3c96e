// Drives the built quorvel-mcp with the official MCP TypeScript SDK client, once per protocol
// version, against a copy of the bundle whose command-line helper is a small shell script.
// Usage: node conformance.mjs <path of Quorvel.app>
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError, EmptyResultSchema } from '@modelcontextprotocol/sdk/types.js';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const versions = ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25'];

// Prints its arguments as the answer; "fail" exits 2 with a message on standard error; "block"
// waits for the file "release" beside the script.
const helperScript = `#!/bin/sh
case "$3" in
fail) echo "No city matches fail." >&2; exit 2 ;;
block) while [ ! -e "$(dirname "$0")/release" ]; do sleep 0.01; done ;;
esac
printf '{"argv":"%s"}' "$*"
`;

function makeFixtureBundle(builtBundle, root) {
    const helpers = path.join(root, 'Quorvel.app', 'Contents', 'Helpers');
    fs.mkdirSync(helpers, { recursive: true });
    fs.copyFileSync(path.join(builtBundle, 'Contents', 'Info.plist'),
        path.join(root, 'Quorvel.app', 'Contents', 'Info.plist'));
    fs.copyFileSync(path.join(builtBundle, 'Contents', 'Helpers', 'quorvel-mcp'),
        path.join(helpers, 'quorvel-mcp'));
    fs.chmodSync(path.join(helpers, 'quorvel-mcp'), 0o755);
    fs.writeFileSync(path.join(helpers, 'quorvel'), helperScript, { mode: 0o755 });
    return path.join(helpers, 'quorvel-mcp');
}

// The SDK client always asks for its latest version; older ones are asked for by rewriting the
// initialize request on its way out, and the client then checks the answer as usual.
class VersionTransport extends StdioClientTransport {
    constructor(server, version) {
        super({ command: server, args: [], stderr: 'inherit' });
        this.version = version;
    }
    send(message, options) {
        if (message.method === 'initialize') {
            message = { ...message, params: { ...message.params, protocolVersion: this.version } };
        }
        return super.send(message, options);
    }
    setProtocolVersion(version) {
        this.negotiatedVersion = version;
    }
}

async function expectMcpError(promise, code, message) {
    await assert.rejects(promise, (error) => {
        assert.ok(error instanceof McpError, `not an McpError: ${error}`);
        assert.equal(error.code, code);
        assert.equal(error.message, `MCP error ${code}: ${message}`);
        return true;
    });
}

async function checkSession(server, version, expectedVersion) {
    const client = new Client({ name: 'quorvel-conformance', version: '1.0.0' });
    const clientErrors = [];
    client.onerror = (error) => clientErrors.push(error);
    const transport = new VersionTransport(server, version);
    await client.connect(transport);
    try {
        assert.equal(transport.negotiatedVersion, version);
        assert.deepEqual(client.getServerVersion(), { name: 'Quorvel', version: expectedVersion });
        assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
        assert.match(client.getInstructions(), /^Control only this installed app/);

        const listed = await client.listTools({ cursor: 'ignored' });
        assert.equal(listed.tools.length, 20);
        assert.equal(listed.tools[0].name, 'app_status');
        assert.equal(listed.tools[19].name, 'settings_open_tab');
        assert.equal(listed.nextCursor, undefined);

        const ok = await client.callTool({ name: 'cities_list' });
        assert.deepEqual(ok, { content: [{ type: 'text', text: '{"argv":"cities list"}' }], isError: false });
        const failed = await client.callTool({ name: 'cities_search', arguments: { query: 'fail' } });
        assert.deepEqual(failed, { content: [{ type: 'text', text: 'No city matches fail.\n' }], isError: true });

        await expectMcpError(client.callTool({ name: 'cities_teleport' }), -32602, 'Invalid params: Unknown tool');
        await expectMcpError(client.callTool({ name: 'app_quit', arguments: { confirm: false } }), -32602,
            'Invalid params: Ask the user for explicit confirmation, then pass confirm=true.');
        await expectMcpError(client.callTool({ name: 'cities_add', arguments: {} }), -32602,
            'Invalid params: Missing time_zone');
        await expectMcpError(client.request({ method: 'resources/list', params: {} }, EmptyResultSchema), -32601,
            'Method not found: resources/list');
        await client.ping();
        assert.deepEqual(clientErrors, []);
    } finally {
        await client.close();
    }
}

// A cancelled call must get no answer: the SDK reports an answer to a request it no longer waits
// for through onerror.
async function checkCancellation(server, releaseFile) {
    const client = new Client({ name: 'quorvel-conformance', version: '1.0.0' });
    const clientErrors = [];
    client.onerror = (error) => clientErrors.push(error);
    await client.connect(new StdioClientTransport({ command: server, args: [], stderr: 'inherit' }));
    try {
        const abort = new AbortController();
        const call = client.callTool({ name: 'cities_search', arguments: { query: 'block' } }, undefined,
            { signal: abort.signal });
        abort.abort('changed my mind');
        await assert.rejects(call);
        await client.ping();
        fs.writeFileSync(releaseFile, '');
        const after = await client.callTool({ name: 'cities_list' });
        assert.equal(after.isError, false);
        assert.deepEqual(clientErrors, []);
    } finally {
        await client.close();
    }
}

// Malformed lines are answered with id null, which the SDK client cannot attribute to a request:
// they are checked on a plain pipe.
async function checkMalformedLines(server) {
    const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
    const exchange = async (line) => {
        child.stdin.write(line + '\n');
        return JSON.parse((await lines.next()).value);
    };
    const parseError = await exchange('{"jsonrpc":"2.0","id":1,"method":"ping"');
    assert.deepEqual(parseError, {
        jsonrpc: '2.0', id: null,
        error: { code: -32700, message: 'Parse error: Invalid JSON', data: { detail: 'Invalid JSON' } },
    });
    const invalid = await exchange('{"jsonrpc":"2.0","id":2}');
    assert.equal(invalid.id, 2);
    assert.equal(invalid.error.code, -32600);
    const tooLong = await exchange(' '.repeat(4 * 1024 * 1024 + 1));
    assert.equal(tooLong.id, null);
    assert.equal(tooLong.error.code, -32600);
    assert.deepEqual(await exchange('{"jsonrpc":"2.0","id":3,"method":"ping"}'), { jsonrpc: '2.0', id: 3, result: {} });
    child.stdin.end();
    const [status] = await once(child, 'exit');
    assert.equal(status, 0);
}

function bundleVersion(builtBundle) {
    const info = fs.readFileSync(path.join(builtBundle, 'Contents', 'Info.plist'), 'utf8');
    return info.match(/<key>CFBundleShortVersionString<\/key>\s*<string>([^<]*)<\/string>/)[1];
}

const builtBundle = process.argv[2];
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-conformance-'));
try {
    const server = makeFixtureBundle(builtBundle, root);
    for (const version of versions) {
        await checkSession(server, version, bundleVersion(builtBundle));
        console.log(`ok: session with protocol version ${version}`);
    }
    await checkCancellation(server, path.join(path.dirname(server), 'release'));
    console.log('ok: cancelled call');
    await checkMalformedLines(server);
    console.log('ok: malformed lines');
} finally {
    fs.rmSync(root, { recursive: true, force: true });
}
