// Drives the running app through the official MCP TypeScript SDK client, the built quorvel-mcp
// and the real `quorvel` helper, all in an environment of the test's own.
// Usage: node realapp.mjs <path of Quorvel.app>
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const readyDeadlineMs = 20000;

// No display, session bus or Wayland socket: the app runs offscreen and touches nothing of the
// user's.
function isolatedEnvironment(root) {
    const folder = (name) => {
        const made = path.join(root, name);
        fs.mkdirSync(made, { mode: 0o700 });
        return made;
    };
    return {
        PATH: '/usr/bin:/bin',
        HOME: folder('home'),
        XDG_CONFIG_HOME: folder('config'),
        XDG_RUNTIME_DIR: folder('runtime'),
        TZ: 'Europe/Oslo',
        LC_ALL: 'C.UTF-8',
    };
}

function startApp(bundle, environment, root) {
    const output = fs.openSync(path.join(root, 'app.log'), 'w');
    const app = spawn(path.join(bundle, 'Contents', 'MacOS', 'Quorvel'), [], {
        env: environment,
        detached: false,
        stdio: ['ignore', output, output],
    });
    fs.closeSync(output);
    app.exited = new Promise((resolve) => {
        app.once('exit', resolve);
        app.once('error', (error) => {
            app.startError = error;
            resolve();
        });
    });
    return app;
}

function hasEnded(app) {
    return app.exitCode !== null || app.signalCode !== null || app.startError !== undefined;
}

async function stopApp(app) {
    if (hasEnded(app)) {
        return;
    }
    app.kill('SIGTERM');
    const timer = new AbortController();
    const grace = sleep(10000, false, { signal: timer.signal }).catch(() => true);
    const ended = await Promise.race([app.exited.then(() => true), grace]);
    timer.abort();
    if (!ended) {
        console.error('the app ignored SIGTERM; killing it');
        app.kill('SIGKILL');
        await app.exited;
    }
}

async function waitForChannel(bundle, environment, app, root) {
    const record = path.join(environment.XDG_RUNTIME_DIR, 'T3QXN7WD2V.dev.tessom.quorvel.agent',
        'AgentControl', 'connection.json');
    const helper = path.join(bundle, 'Contents', 'Helpers', 'quorvel');
    const deadline = Date.now() + readyDeadlineMs;
    while (Date.now() < deadline) {
        if (hasEnded(app)) {
            throw new Error(`the app ended before its channel was ready: ${app.startError ?? ''}\n${appLog(root)}`);
        }
        if (fs.existsSync(record) && spawnSync(helper, ['status'], { env: environment }).status === 0) {
            return;
        }
        await sleep(50);
    }
    throw new Error(`the app's channel did not answer within ${readyDeadlineMs} ms:\n${appLog(root)}`);
}

function appLog(root) {
    return fs.readFileSync(path.join(root, 'app.log'), 'utf8');
}

async function callOk(client, name, args) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${name} failed: ${JSON.stringify(result.content)}`);
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    return JSON.parse(result.content[0].text);
}

async function checkTools(client) {
    const { tools } = await client.listTools();
    assert.equal(tools.length, 20);
    const schema = (name) => tools.find((tool) => tool.name === name)?.inputSchema;
    assert.ok(schema('cities_add').properties.time_zone, 'cities_add takes time_zone');
    assert.ok(schema('cities_add').properties.pinned, 'cities_add takes pinned');
    assert.deepEqual(schema('settings_set').required, ['key', 'value']);

    assert.equal(typeof (await callOk(client, 'app_status', {})), 'object');

    const tokyo = await callOk(client, 'cities_add', { time_zone: 'Asia/Tokyo', pinned: true });
    assert.equal(tokyo.timeZone, 'Asia/Tokyo');
    assert.equal(tokyo.pinned, true);
    const cities = await callOk(client, 'cities_list', {});
    assert.ok(cities.some((city) => city.id === tokyo.id && city.timeZone === 'Asia/Tokyo'),
        `Tokyo missing from ${JSON.stringify(cities)}`);

    const refused = await client.callTool({ name: 'cities_add', arguments: { time_zone: 'Mars/Base' } });
    assert.equal(refused.isError, true);
    assert.deepEqual(refused.content,
        [{ type: 'text', text: 'Use an exact IANA time zone from cities search.\n' }]);
    assert.equal((await callOk(client, 'cities_list', {})).length, cities.length, 'nothing was added');

    const changed = await callOk(client, 'settings_set', { key: 'time-format', value: 'labelTime12' });
    assert.equal(changed['time-format'], 'labelTime12');
    const settings = await callOk(client, 'settings_get', {});
    assert.equal(settings['time-format'], 'labelTime12', JSON.stringify(settings));
}

const bundle = path.resolve(process.argv[2]);
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-realapp-'));
let app;
try {
    const environment = isolatedEnvironment(root);
    app = startApp(bundle, environment, root);
    await waitForChannel(bundle, environment, app, root);
    const client = new Client({ name: 'quorvel-realapp', version: '1.0.0' });
    await client.connect(new StdioClientTransport({
        command: path.join(bundle, 'Contents', 'Helpers', 'quorvel-mcp'),
        args: [],
        env: environment,
        stderr: 'inherit',
    }));
    try {
        await checkTools(client);
    } finally {
        await client.close();
    }
    assert.ok(!hasEnded(app), `the app ended during the calls:\n${appLog(root)}`);
    console.log('ok: tools called through the running app');
} catch (error) {
    console.error(`FAILED: ${error.stack ?? error}`);
    process.exitCode = 1;
} finally {
    if (app) {
        await stopApp(app);
    }
    fs.rmSync(root, { recursive: true, force: true });
}
